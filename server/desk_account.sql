-- SPDX-License-Identifier: GPL-3.0-or-later
-- A database account of the hall's programs: it may EXECUTE its role's procedures and nothing
-- else (no table rights), and reaches the tenants it is listed with. Re-runnable: it resets
-- the password, the rights and (when @desk_tenant is set) the tenants.
--
-- Set before sourcing it, in the queue database:
--   SET @desk_user = 'adminloket', @desk_host = '%', @desk_password = '...',
--       @desk_database = 'antrian';
--   SOURCE desk_account.sql;
-- Optionally also, before the SOURCE:
--   @desk_role    what the account is for, and so which procedures it may EXECUTE:
--                 'desk' (the default: the six procedures of the counter desks),
--                 'layar' (a hall display: layar_panggilan, layar_tunggu),
--                 'kios' (a ticket kiosk: antrian_ambil, kios_tenant),
--                 'laporan' (the office report: laporan_tenant, laporan_antrian),
--                 'kelola' (the office's administrator: the report's two and the
--                 administration procedures kelola_*);
--                 the lists are procedures.sql's desk_role_procedures: load it first;
--   @desk_tenant  a tenant id, or several separated by commas: the account reaches only
--                 those tenants' queues (and counter accounts);
--                 ''  makes it an account shared by every tenant of the office;
--                 unset (NULL) keeps what the account had, so that the re-run after
--                 procedures.sql never changes what an account reaches by forgetting the
--                 variable. A desk account new or listed with nothing (as an earlier
--                 version left a shared account) is then listed as shared; an account of
--                 any other role is refused: its zone is never widened to every tenant
--                 without saying so.
-- An account reaches nothing until it is listed: this script lists it either way. The values
-- go into the statements as quoted literals, a quoted identifier or bound parameters, never
-- as SQL text.

SET SESSION sql_mode = 'STRICT_ALL_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_AUTO_CREATE_USER,NO_ENGINE_SUBSTITUTION';

DELIMITER ;;
BEGIN NOT ATOMIC
    DECLARE v_account TEXT;
    DECLARE v_db TEXT;
    DECLARE v_proc TEXT;
    DECLARE v_rest TEXT;
    DECLARE v_ids TEXT DEFAULT '';
    DECLARE v_one TEXT;
    DECLARE v_msg TEXT;

    IF COALESCE(@desk_user, '') = '' OR @desk_host IS NULL OR @desk_host = ''
       OR COALESCE(@desk_password, '') = '' OR COALESCE(@desk_database, '') = '' THEN
        SIGNAL SQLSTATE '45000'
            SET MESSAGE_TEXT = 'desk_account.sql: set @desk_user, @desk_host, @desk_password and @desk_database first';
    END IF;
    SET v_account = CONCAT(QUOTE(@desk_user), '@', QUOTE(@desk_host));
    SET v_db = CONCAT('`', REPLACE(@desk_database, '`', '``'), '`');

    -- The role's procedures, as procedures.sql lists them (desk_role_procedures).
    SET @desk_role_procedures = NULL;
    EXECUTE IMMEDIATE CONCAT('SELECT ', v_db, '.desk_role_procedures(?) INTO @desk_role_procedures')
        USING COALESCE(@desk_role, 'desk');
    SET v_rest = @desk_role_procedures;
    IF v_rest IS NULL THEN
        SIGNAL SQLSTATE '45000'
            SET MESSAGE_TEXT = 'desk_account.sql: @desk_role must be ''desk'', ''layar'', ''kios'', ''laporan'' or ''kelola''';
    END IF;

    -- Without @desk_tenant the listing is kept; only a desk account may start out shared.
    IF @desk_tenant IS NULL THEN
        SET @desk_tenant_count = NULL;
        EXECUTE IMMEDIATE CONCAT('SELECT COUNT(*) INTO @desk_tenant_count FROM ', v_db,
                                 '.desk_account_tenant WHERE db_user = ?') USING @desk_user;
        IF @desk_tenant_count = 0 AND COALESCE(@desk_role, 'desk') <> 'desk' THEN
            SET v_msg = CONCAT('desk_account.sql: a ''', @desk_role, ''' account needs @desk_tenant: ',
                               'the tenant ids of its zone, or '''' to let it reach every tenant');
            SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = v_msg;
        END IF;
    END IF;

    -- Every id of the list must name a tenant; the stored spelling is kept, whatever case
    -- the list gave. Checked before anything changes.
    IF @desk_tenant <> '' THEN
        SET @desk_tenant_rest = @desk_tenant;
        WHILE @desk_tenant_rest IS NOT NULL DO
            SET v_one = TRIM(SUBSTRING_INDEX(@desk_tenant_rest, ',', 1));
            SET @desk_tenant_rest = IF(LOCATE(',', @desk_tenant_rest) > 0,
                                       SUBSTRING(@desk_tenant_rest, LOCATE(',', @desk_tenant_rest) + 1),
                                       NULL);
            SET @desk_tenant_id = NULL;
            EXECUTE IMMEDIATE CONCAT('SELECT MIN(tenant_id) INTO @desk_tenant_id FROM ', v_db,
                                     '.tenant WHERE tenant_id = ?') USING v_one;
            IF @desk_tenant_id IS NULL OR v_one = '' THEN
                SET v_msg = CONCAT('desk_account.sql: @desk_tenant names no tenant of @desk_database: ''',
                                   LEFT(v_one, 40), '''');
                SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = v_msg;
            END IF;
            SET v_ids = CONCAT(v_ids, IF(v_ids = '', '', ','), @desk_tenant_id);
        END WHILE;
    END IF;

    EXECUTE IMMEDIATE CONCAT('CREATE USER IF NOT EXISTS ', v_account,
                             ' IDENTIFIED BY ', QUOTE(@desk_password));
    EXECUTE IMMEDIATE CONCAT('ALTER USER ', v_account, ' IDENTIFIED BY ', QUOTE(@desk_password));
    EXECUTE IMMEDIATE CONCAT('REVOKE ALL PRIVILEGES, GRANT OPTION FROM ', v_account);
    WHILE v_rest <> '' DO
        SET v_proc = SUBSTRING_INDEX(v_rest, ',', 1);
        SET v_rest = IF(LOCATE(',', v_rest) > 0, SUBSTRING(v_rest, LOCATE(',', v_rest) + 1), '');
        EXECUTE IMMEDIATE CONCAT('GRANT EXECUTE ON PROCEDURE ', v_db, '.', v_proc, ' TO ', v_account);
    END WHILE;

    IF @desk_tenant IS NULL THEN
        -- Keep the listing; a desk account listed with nothing becomes shared.
        IF @desk_tenant_count = 0 THEN
            SET v_ids = '';
        ELSE
            SET v_ids = NULL;
        END IF;
    END IF;
    IF v_ids IS NOT NULL THEN
        EXECUTE IMMEDIATE CONCAT('DELETE FROM ', v_db, '.desk_account_tenant WHERE db_user = ?')
            USING @desk_user;
        IF v_ids = '' THEN
            EXECUTE IMMEDIATE CONCAT('INSERT INTO ', v_db, '.desk_account_tenant (db_user, tenant_id) ',
                                     'VALUES (?, '''')') USING @desk_user;
        END IF;
        WHILE v_ids <> '' DO
            SET v_one = SUBSTRING_INDEX(v_ids, ',', 1);
            SET v_ids = IF(LOCATE(',', v_ids) > 0, SUBSTRING(v_ids, LOCATE(',', v_ids) + 1), '');
            EXECUTE IMMEDIATE CONCAT('INSERT IGNORE INTO ', v_db, '.desk_account_tenant (db_user, tenant_id) ',
                                     'VALUES (?, ?)') USING @desk_user, v_one;
        END WHILE;
    END IF;
END;;
DELIMITER ;
