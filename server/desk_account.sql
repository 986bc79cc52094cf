-- SPDX-License-Identifier: GPL-3.0-or-later
-- The desks' database account: it may EXECUTE the six desk procedures and nothing else (no
-- table rights, not the ticket procedure). Re-runnable: it resets the password and the rights.
--
-- Set before sourcing it, in the queue database:
--   SET @desk_user = 'adminloket', @desk_host = '%', @desk_password = '...',
--       @desk_database = 'antrian';
--   SOURCE desk_account.sql;
-- Optionally also @desk_tenant, before the SOURCE:
--   a tenant id   binds the account (its user name) to that tenant: through it the procedures
--                 reach only that tenant's queue and counter accounts;
--   ''            makes it an account shared by every tenant (removes a binding);
--   unset (NULL)  keeps what the account had (a new account is shared), so that a re-run
--                 after procedures.sql never loosens a binding by forgetting the variable.
-- The values go into the statements as quoted literals and a quoted identifier, never as
-- SQL text.

SET SESSION sql_mode = 'STRICT_ALL_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_AUTO_CREATE_USER,NO_ENGINE_SUBSTITUTION';

DELIMITER ;;
BEGIN NOT ATOMIC
    DECLARE v_account TEXT;
    DECLARE v_db TEXT;
    DECLARE v_proc TEXT;
    DECLARE v_rest TEXT
        DEFAULT 'login_cek,admloket_notyetcalled_cek,admloket_call_new,antrian_called,user_cek_sandi,user_ubah_sandi';

    IF COALESCE(@desk_user, '') = '' OR @desk_host IS NULL OR @desk_host = ''
       OR COALESCE(@desk_password, '') = '' OR COALESCE(@desk_database, '') = '' THEN
        SIGNAL SQLSTATE '45000'
            SET MESSAGE_TEXT = 'desk_account.sql: set @desk_user, @desk_host, @desk_password and @desk_database first';
    END IF;

    SET v_account = CONCAT(QUOTE(@desk_user), '@', QUOTE(@desk_host));
    SET v_db = CONCAT('`', REPLACE(@desk_database, '`', '``'), '`');

    IF @desk_tenant <> '' THEN
        EXECUTE IMMEDIATE CONCAT('SELECT MIN(tenant_id) INTO @desk_tenant_id FROM ', v_db,
                                 '.tenant WHERE tenant_id = ?') USING @desk_tenant;
        IF @desk_tenant_id IS NULL THEN
            SIGNAL SQLSTATE '45000'
                SET MESSAGE_TEXT = 'desk_account.sql: @desk_tenant names no tenant of @desk_database';
        END IF;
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

    IF @desk_tenant = '' THEN
        EXECUTE IMMEDIATE CONCAT('DELETE FROM ', v_db, '.desk_account_tenant WHERE db_user = ?')
            USING @desk_user;
    ELSEIF @desk_tenant IS NOT NULL THEN
        -- The tenant's id as stored, whatever case the variable was given in.
        EXECUTE IMMEDIATE CONCAT('INSERT INTO ', v_db, '.desk_account_tenant (db_user, tenant_id) ',
                                 'VALUES (?, ?) ON DUPLICATE KEY UPDATE tenant_id = VALUES(tenant_id)')
            USING @desk_user, @desk_tenant_id;
    END IF;
END;;
DELIMITER ;
