-- SPDX-License-Identifier: GPL-3.0-or-later
-- Stored procedures of the queue service, and the triggers that keep antrian_hari in step
-- with antrian. The desks call the procedures with every parameter bound as a string,
-- through an account that may only EXECUTE them (desk_account.sql).
--
-- Parameters are MEDIUMTEXT on purpose: in strict mode an over-long value would raise
-- "Data too long" before the body runs, so the width lets any string the desk sends (its
-- fields hold up to 32767 characters) reach the body as data and be answered there (no row,
-- or a clear error).
-- "Today" is CURDATE() of the server: the queue restarts every service day.
--
-- Writers and concurrency. The procedures that write (admloket_call_new, antrian_ambil,
-- user_ubah_sandi) run each transaction READ COMMITTED and retry it inside the procedure
-- when it loses to a concurrent writer: on a deadlock (1213; on a Galera cluster also a
-- commit that lost certification to another node, or a transaction aborted by one), and for
-- antrian_ambil when its ticket number is already taken (another node issued it first). Up to 20
-- attempts, a few milliseconds apart; only then does the error reach the caller. A lock is
-- waited for 8 seconds, whatever the session's innodb_lock_wait_timeout (put back as the
-- caller had it when the procedure ends), and a lock wait timeout (1205) is not retried: a
-- call answers within the desk's 10-second read timeout, and still waits out the pause of a
-- cluster's writes after a node died (about 5 seconds), also on a server whose own default
-- is shorter (a cluster node's is 3 seconds, see the server's README). Every
-- attempt reads afresh, so a retry sees what the winner wrote. They write antrian with
-- @antrian_hari_by_caller set, so that the triggers below leave the summary to them: they
-- recount it themselves right after (antrian_hari_refresh), as a statement of their own.
-- Galera cannot hand an abort that strikes while a statement runs (a trigger, a stored
-- function, a write the other node's overtakes) to the procedure's handler: the CALL fails
-- with 1213, which the desk sends again. So the transactions run no trigger body beyond that
-- one flag test and call no function; the account's tenant binding is read before the
-- transaction starts.

SET SESSION sql_mode = 'STRICT_ALL_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_AUTO_CREATE_USER,NO_ENGINE_SUBSTITUTION';

DELIMITER ;;

-- ---------------------------------------------------------------------------------------
-- Shared by every program's procedures: the account's binding to tenants, the zones'
-- tenant lists, the writers' retry rule and the daily summary (antrian_hari) with the
-- triggers that keep it in step. None of these is granted to the clients.
-- ---------------------------------------------------------------------------------------

-- The name the tenant listing (desk_account_tenant) is keyed on: the user name the client
-- signed in with, the part of USER() before its last '@' (CURRENT_USER() names the definer
-- inside these DEFINER routines). That claimed name is the authenticated account's only when
-- no other account could have taken the login. A proxied session (@@proxy_user) gets NULL, so
-- that it reaches nothing. When an anonymous account could have accepted the login (one for
-- any host, or one for localhost and a client on localhost: a server set up the old default
-- way has them) the session is refused with an error that names the accounts and the cure,
-- which every program shows as it is: otherwise each of them would only find no tenant, and
-- say nothing of why. Reads mysql.global_priv: load this file as an account that may (root
-- does). Not granted to the clients: the procedures call it with their definer's rights.
DROP FUNCTION IF EXISTS desk_bound_tenant;;
DROP FUNCTION IF EXISTS desk_login;;
CREATE FUNCTION desk_login()
    RETURNS VARCHAR(300) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin
    NOT DETERMINISTIC
    READS SQL DATA
    SQL SECURITY DEFINER
BEGIN
    DECLARE v_at INT DEFAULT CHAR_LENGTH(USER()) - LOCATE('@', REVERSE(USER()));
    DECLARE v_host VARCHAR(300) DEFAULT SUBSTRING(USER(), v_at + 2);
    DECLARE v_anonymous VARCHAR(300);
    DECLARE v_message VARCHAR(512);
    IF @@proxy_user IS NOT NULL THEN
        RETURN NULL;
    END IF;
    IF EXISTS (SELECT 1 FROM mysql.global_priv
                WHERE User = '' AND (Host <> 'localhost' OR v_host = 'localhost')) THEN
        -- Every anonymous account is named: the cure is to remove them all.
        SELECT LEFT(GROUP_CONCAT(CONCAT('''''@''', Host, '''') ORDER BY Host SEPARATOR ', '), 200)
          INTO v_anonymous
          FROM mysql.global_priv
         WHERE User = '';
        SET v_message = CONCAT(
            'The database server has anonymous accounts (', v_anonymous, '), so the ',
            'queue service cannot tell which account signed in and serves nothing. Remove them ',
            '(DROP USER, as mariadb-secure-installation does).');
        SIGNAL SQLSTATE '28000' SET MESSAGE_TEXT = v_message;
    END IF;
    RETURN LEFT(USER(), v_at);
END;;

-- Whether the client's database account may reach tenant pTenant: listed with it, or listed
-- as shared.
DROP FUNCTION IF EXISTS desk_may_reach;;
CREATE FUNCTION desk_may_reach(
    pTenant MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)
    RETURNS BOOL
    NOT DETERMINISTIC
    READS SQL DATA
    SQL SECURITY DEFINER
BEGIN
    DECLARE v_login VARCHAR(300) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT desk_login();
    RETURN pTenant IS NOT NULL
       AND EXISTS (SELECT 1 FROM desk_account_tenant
                    WHERE db_user = v_login AND tenant_id IN ('', pTenant));
END;;

-- The retry rule of the writing procedures (see the top of the file), written once:
-- desk_lock_wait sets how long a writer waits for a lock (8 seconds), desk_retry_spent tells
-- its handler whether the attempt that lost was the last of 20, desk_retry_pause waits before
-- the next attempt, a few milliseconds, longer after each loss. Called outside the writers' transactions (before,
-- in a handler after the rollback, and between attempts), never inside one.
DROP PROCEDURE IF EXISTS desk_lock_wait;;
CREATE PROCEDURE desk_lock_wait()
    NO SQL
    SQL SECURITY DEFINER
BEGIN
    SET SESSION innodb_lock_wait_timeout = 8;
END;;

DROP FUNCTION IF EXISTS desk_retry_spent;;
CREATE FUNCTION desk_retry_spent(pAttempt INT)
    RETURNS BOOL
    DETERMINISTIC
    NO SQL
    SQL SECURITY DEFINER
RETURN pAttempt >= 20;;

DROP PROCEDURE IF EXISTS desk_retry_pause;;
CREATE PROCEDURE desk_retry_pause(IN pAttempt INT)
    NO SQL
    SQL SECURITY DEFINER
BEGIN
    DO SLEEP(RAND() * 0.002 * pAttempt);
END;;

-- A zone's tenant list as the hall's procedures match it with FIND_IN_SET: ids separated by
-- commas, blanks (spaces, tabs, line ends) around an id ignored, the order kept. A list over
-- 2000 characters, or none, is refused before anything else is done with it, in the words of
-- the procedure that was called (pCaller). Splits with plain string functions: a regular
-- expression's replace grows with the square of a long list.
DROP FUNCTION IF EXISTS desk_tenant_list;;
CREATE FUNCTION desk_tenant_list(
    pTenants MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    pCaller  VARCHAR(64))
    RETURNS VARCHAR(2000) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci
    DETERMINISTIC
    NO SQL
    SQL SECURITY DEFINER
BEGIN
    DECLARE v_rest VARCHAR(2001) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
    DECLARE v_item VARCHAR(2000) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
    DECLARE v_list VARCHAR(2000) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci DEFAULT NULL;
    DECLARE v_message VARCHAR(200);

    IF pTenants IS NULL OR CHAR_LENGTH(pTenants) > 2000 THEN
        SET v_message = CONCAT(pCaller, ': the tenant list must be at most 2000 characters');
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = v_message;
    END IF;
    SET v_rest = CONCAT(REPLACE(REPLACE(REPLACE(pTenants, '\t', ' '), '\r', ' '), '\n', ' '), ',');
    WHILE v_rest <> '' DO
        SET v_item = SUBSTRING_INDEX(v_rest, ',', 1);
        SET v_rest = SUBSTRING(v_rest, CHAR_LENGTH(v_item) + 2);
        SET v_list = IF(v_list IS NULL, TRIM(v_item), CONCAT(v_list, ',', TRIM(v_item)));
    END WHILE;
    RETURN v_list;
END;;

-- The tenants of a hall program's zone (pList from desk_tenant_list), in the order listed,
-- each with tenant_id, tenant_nama, tenant_huruf (the letter of its numbers, '' for none),
-- sisa_antrian (tickets waiting today, 0 when none: one key read of antrian_hari per tenant)
-- and tenant_singkat (its short name for screens, the tenant id when none is set).
-- An id that names no tenant, one out of service (tenant_aktif = 0) or one the account may not
-- reach gives no row. Answers
-- kios_tenant and layar_tunggu; not granted to the clients.
DROP PROCEDURE IF EXISTS desk_zone_tenants;;
CREATE PROCEDURE desk_zone_tenants(
    IN pList VARCHAR(2000) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)
    READS SQL DATA
    SQL SECURITY DEFINER
BEGIN
    -- Read for desk_login's refusal of a session an anonymous account could have taken, also
    -- when no row would call it (DO would turn the refusal into a warning).
    DECLARE v_login VARCHAR(300) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT desk_login();

    SELECT t.tenant_id, t.tenant_nama, t.tenant_huruf, COALESCE(h.sisa_antrian, 0) AS sisa_antrian,
           IF(t.tenant_singkat = '', t.tenant_id, t.tenant_singkat) AS tenant_singkat
      FROM tenant t
      LEFT JOIN antrian_hari h ON h.tenant_id = t.tenant_id AND h.ar_tanggal = CURDATE()
     WHERE FIND_IN_SET(t.tenant_id, pList) > 0 AND t.tenant_aktif = 1
       AND desk_may_reach(t.tenant_id)
     ORDER BY FIND_IN_SET(t.tenant_id, pList);
END;;

-- Recounts a tenant's queue of a day into antrian_hari from antrian. The summary row is
-- locked (created when missing) before antrian is read, so of two transactions changing the
-- same queue the later one counts after the earlier one has committed; the reads themselves
-- take no locks. That holds for a READ COMMITTED transaction (the writing procedures of this
-- file) and for one whose first plain read of antrian comes here; a REPEATABLE READ one that
-- read antrian earlier keeps its older snapshot. Called by the writing procedures and the
-- triggers below, never by the desks.
DROP PROCEDURE IF EXISTS antrian_hari_refresh;;
CREATE PROCEDURE antrian_hari_refresh(
    IN pTenant VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN pDay    DATE)
    MODIFIES SQL DATA
    SQL SECURITY DEFINER
BEGIN
    DECLARE v_sisa INT UNSIGNED;
    DECLARE v_siap_id BIGINT UNSIGNED;
    DECLARE v_siap_nomor INT UNSIGNED;
    DECLARE v_terakhir INT UNSIGNED;
    -- A lookup that finds nothing leaves its variables NULL.
    DECLARE CONTINUE HANDLER FOR NOT FOUND BEGIN END;

    INSERT INTO antrian_hari (tenant_id, ar_tanggal) VALUES (pTenant, pDay)
        ON DUPLICATE KEY UPDATE sisa_antrian = sisa_antrian;
    SELECT COUNT(*) INTO v_sisa
      FROM antrian
     WHERE tenant_id = pTenant AND ar_tanggal = pDay AND ar_status = 'waiting';
    SELECT ar_id, ar_nomorurut INTO v_siap_id, v_siap_nomor
      FROM antrian
     WHERE tenant_id = pTenant AND ar_tanggal = pDay AND ar_status = 'waiting'
     ORDER BY ar_nomorurut
     LIMIT 1;
    SELECT ar_nomorurut INTO v_terakhir
      FROM antrian
     WHERE tenant_id = pTenant AND ar_tanggal = pDay AND ar_status = 'called'
     ORDER BY called_at DESC, ar_nomorurut DESC
     LIMIT 1;
    UPDATE antrian_hari
       SET sisa_antrian = v_sisa, siap_id = v_siap_id, siap_nomor = v_siap_nomor,
           terakhir_nomor = v_terakhir
     WHERE tenant_id = pTenant AND ar_tanggal = pDay;
END;;

-- Every change to a ticket of today or later recounts its queue (both queues when a
-- ticket moves). Earlier days are left alone: no desk asks for them, and loading history
-- stays cheap. A change made by the writing procedures (@antrian_hari_by_caller set) is
-- recounted by them instead.
CREATE OR REPLACE TRIGGER antrian_hari_insert AFTER INSERT ON antrian FOR EACH ROW
BEGIN
    IF NEW.ar_tanggal >= CURDATE() AND @antrian_hari_by_caller IS NULL THEN
        CALL antrian_hari_refresh(NEW.tenant_id, NEW.ar_tanggal);
    END IF;
END;;

CREATE OR REPLACE TRIGGER antrian_hari_update AFTER UPDATE ON antrian FOR EACH ROW
BEGIN
    IF NEW.ar_tanggal >= CURDATE() AND @antrian_hari_by_caller IS NULL THEN
        CALL antrian_hari_refresh(NEW.tenant_id, NEW.ar_tanggal);
    END IF;
    IF OLD.ar_tanggal >= CURDATE() AND @antrian_hari_by_caller IS NULL
       AND (OLD.tenant_id <> NEW.tenant_id OR OLD.ar_tanggal <> NEW.ar_tanggal) THEN
        CALL antrian_hari_refresh(OLD.tenant_id, OLD.ar_tanggal);
    END IF;
END;;

CREATE OR REPLACE TRIGGER antrian_hari_delete AFTER DELETE ON antrian FOR EACH ROW
BEGIN
    IF OLD.ar_tanggal >= CURDATE() THEN
        CALL antrian_hari_refresh(OLD.tenant_id, OLD.ar_tanggal);
    END IF;
END;;

-- ---------------------------------------------------------------------------------------
-- The counter desk (adminloket). Its account may EXECUTE these six (desk_account.sql,
-- @desk_role = 'desk').
-- ---------------------------------------------------------------------------------------

-- One row with the account's name, tenant and counter when the login is good; no row otherwise.
DROP PROCEDURE IF EXISTS login_cek;;
CREATE PROCEDURE login_cek(
    IN vLevel MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN vUser  MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN vPass  MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)
    READS SQL DATA
    SQL SECURITY DEFINER
BEGIN
    -- Read for desk_login's refusal of a session an anonymous account could have taken, also
    -- when no row would call it (DO would turn the refusal into a warning).
    DECLARE v_login VARCHAR(300) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT desk_login();

    SELECT u.user_fullname, u.tenant_id, t.tenant_nama, t.tenant_urusan, u.user_loket,
           u.user_name
      FROM user_account u
      JOIN tenant t ON t.tenant_id = u.tenant_id
     WHERE u.user_name = vUser
       AND u.user_level = vLevel
       AND u.user_active = 1
       AND vPass <> ''
       AND u.user_password = vPass COLLATE utf8mb4_nopad_bin
       AND desk_may_reach(u.tenant_id);
END;;

-- What the desk shows: how many tickets wait today, the one ready to be called (the lowest
-- waiting number) and the number called last today by any counter. No row when none waits.
-- One row read by its key: antrian_hari holds the figures (see antrian_hari_refresh). An
-- account bound to another tenant gets no row. Every desk runs this every few seconds on a
-- connection of its own, and the server loads each routine a connection uses from mysql.proc
-- anew: so the listing test of desk_may_reach is written out here (one more key read)
-- instead of calling it, which would load two more routines on every poll. Of desk_login's
-- tests only the proxied session is made here: reading the server's accounts for an
-- anonymous one costs a poll about 200 us of server CPU (a third of the hall's throughput),
-- and what a poll answers (a tenant's waiting count and next ticket) opens nothing else:
-- every procedure that signs in, reads an account or changes a row runs the whole test.
DROP PROCEDURE IF EXISTS admloket_notyetcalled_cek;;
CREATE PROCEDURE admloket_notyetcalled_cek(
    IN vTenant MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)
    READS SQL DATA
    SQL SECURITY DEFINER
    SELECT h.sisa_antrian,
           h.siap_id AS ar_id,
           h.siap_nomor AS ar_nomorurut,
           COALESCE(CAST(h.terakhir_nomor AS CHAR), '-') AS terakhir_dipanggil,
           h.siap_nomor AS siap_dipanggil
      FROM antrian_hari h
     WHERE h.tenant_id = vTenant AND h.ar_tanggal = CURDATE() AND h.sisa_antrian > 0
       AND @@proxy_user IS NULL
       AND EXISTS (SELECT 1 FROM desk_account_tenant b
                    WHERE b.db_user = LEFT(USER(), CHAR_LENGTH(USER()) - LOCATE('@', REVERSE(USER())))
                      AND b.tenant_id IN ('', h.tenant_id));;

-- Calls entry vID to counter vLoket. A visitor stays with the counter that called it: calling
-- an entry again is a recall with a new call time when it comes from that counter, and is
-- refused with a message naming the counter that holds the entry when it comes from another
-- one (a stale id of a counter whose check was overtaken, or another counter's visitor picked
-- from the recall list). Every call lands in antrian_panggil. The entry's row lock serialises
-- counters calling the same entry at the same moment, so exactly one of them gets it. An
-- entry of a tenant the account may not reach is an unknown entry.
DROP PROCEDURE IF EXISTS admloket_call_new;;
CREATE PROCEDURE admloket_call_new(
    IN vID    MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN vLoket MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)
    MODIFIES SQL DATA
    SQL SECURITY DEFINER
BEGIN
    DECLARE v_id BIGINT UNSIGNED;
    DECLARE v_loket VARCHAR(10) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
    DECLARE v_tenant VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
    DECLARE v_owner VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
    DECLARE v_nomor INT UNSIGNED;
    DECLARE v_status VARCHAR(10) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
    DECLARE v_holder VARCHAR(10) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
    DECLARE v_day DATE;
    DECLARE v_now DATETIME(6);
    DECLARE v_msg VARCHAR(128);
    DECLARE v_attempt INT DEFAULT 0;
    DECLARE v_done BOOL DEFAULT FALSE;
    DECLARE v_lock_wait BIGINT UNSIGNED DEFAULT @@SESSION.innodb_lock_wait_timeout;
    -- A lookup that finds nothing leaves its variable NULL, which the body checks.
    DECLARE CONTINUE HANDLER FOR NOT FOUND BEGIN END;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        SET @antrian_hari_by_caller = NULL;
        ROLLBACK;
        SET SESSION innodb_lock_wait_timeout = v_lock_wait;
        RESIGNAL;
    END;

    IF vLoket IS NULL OR TRIM(vLoket) = '' OR CHAR_LENGTH(TRIM(vLoket)) > 10 THEN
        SIGNAL SQLSTATE '45000'
            SET MESSAGE_TEXT = 'admloket_call_new: the counter number must be 1 to 10 characters';
    END IF;
    SET v_loket = TRIM(vLoket);
    IF vID IS NULL OR TRIM(vID) NOT REGEXP '^[0-9]{1,19}$' THEN
        SET v_msg = COALESCE(
            CONCAT('admloket_call_new: unknown queue entry ''', LEFT(vID, 40), ''''),
            'admloket_call_new: no queue entry given');
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = v_msg;
    END IF;
    SET v_id = CAST(TRIM(vID) AS UNSIGNED);
    -- Refused before any lock: an entry of a tenant the account may not reach is an unknown
    -- entry. Its tenant never changes, so the locking read below is bound to it.
    SELECT tenant_id INTO v_owner FROM antrian WHERE ar_id = v_id;
    IF v_owner IS NULL OR NOT desk_may_reach(v_owner) THEN
        SET v_msg = CONCAT('admloket_call_new: unknown queue entry ', v_id);
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = v_msg;
    END IF;

    CALL desk_lock_wait();
    attempt: LOOP
        SET v_attempt = v_attempt + 1;
        BEGIN
            -- Lost to a concurrent writer: roll back and try again (see the top of the file).
            DECLARE EXIT HANDLER FOR 1213
            BEGIN
                SET @antrian_hari_by_caller = NULL;
                ROLLBACK;
                IF desk_retry_spent(v_attempt) THEN
                    RESIGNAL;
                END IF;
            END;
            SET v_tenant = NULL;
            SET TRANSACTION ISOLATION LEVEL READ COMMITTED;
            START TRANSACTION;
            SELECT tenant_id, ar_tanggal, ar_nomorurut, ar_status, ar_loket
              INTO v_tenant, v_day, v_nomor, v_status, v_holder
              FROM antrian
             WHERE ar_id = v_id AND tenant_id = v_owner
               FOR UPDATE;
            IF v_tenant IS NULL THEN
                SET v_msg = CONCAT('admloket_call_new: unknown queue entry ', v_id);
                SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = v_msg;
            END IF;
            IF v_status = 'called' AND v_holder IS NOT NULL AND v_holder <> v_loket THEN
                SET v_msg = CONCAT('Antrian nomor ', v_nomor, ' sudah dipanggil oleh loket ',
                                   v_holder, '.');
                SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = v_msg;
            END IF;
            -- Taken after the lock: the later of two racing calls gets the later time.
            SET v_now = NOW(6);
            SET @antrian_hari_by_caller = 1;
            UPDATE antrian
               SET ar_status = 'called', ar_loket = v_loket, called_at = v_now
             WHERE ar_id = v_id;
            SET @antrian_hari_by_caller = NULL;
            IF v_day >= CURDATE() THEN
                CALL antrian_hari_refresh(v_tenant, v_day);
            END IF;
            INSERT INTO antrian_panggil (ar_id, ar_loket, tenant_id, ap_recall, called_at)
            VALUES (v_id, v_loket, v_tenant, v_status = 'called', v_now);
            COMMIT;
            SET v_done = TRUE;
        END;
        IF v_done THEN
            LEAVE attempt;
        END IF;
        CALL desk_retry_pause(v_attempt);
    END LOOP;
    SET SESSION innodb_lock_wait_timeout = v_lock_wait;

    SELECT v_id AS ar_id, v_nomor AS ar_nomorurut, CAST(v_now AS DATETIME) AS called_at;
END;;

-- Entries of the tenant called today, the most recent call first; none for an account bound
-- to another tenant.
DROP PROCEDURE IF EXISTS antrian_called;;
CREATE PROCEDURE antrian_called(
    IN var_tenant MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)
    READS SQL DATA
    SQL SECURITY DEFINER
BEGIN
    SELECT ar_id, ar_nomorurut, CAST(called_at AS DATETIME) AS called_at
      FROM antrian
     WHERE tenant_id = var_tenant AND ar_tanggal = CURDATE() AND ar_status = 'called'
       AND desk_may_reach(var_tenant)
     ORDER BY antrian.called_at DESC, ar_nomorurut DESC;
END;;

-- The current password of a counter account (level admin_loket; var_nip is the login name)
-- that the database account may reach; no row for any other name.
DROP PROCEDURE IF EXISTS user_cek_sandi;;
CREATE PROCEDURE user_cek_sandi(
    IN var_nip MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)
    READS SQL DATA
    SQL SECURITY DEFINER
BEGIN
    SELECT user_password AS sandi_sekarang
      FROM user_account
     WHERE user_name = var_nip
       AND user_level = 'admin_loket'
       AND desk_may_reach(tenant_id);
END;;

-- Stores a new password of a counter account (level admin_loket) that the database account
-- may reach. Refuses any other name as an unknown account, and an empty or over-long password.
DROP PROCEDURE IF EXISTS user_ubah_sandi;;
CREATE PROCEDURE user_ubah_sandi(
    IN var_user  MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN var_sandi MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)
    MODIFIES SQL DATA
    SQL SECURITY DEFINER
BEGIN
    DECLARE v_attempt INT DEFAULT 0;
    DECLARE v_done BOOL DEFAULT FALSE;
    DECLARE v_tenant VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
    DECLARE v_lock_wait BIGINT UNSIGNED DEFAULT @@SESSION.innodb_lock_wait_timeout;
    DECLARE CONTINUE HANDLER FOR NOT FOUND BEGIN END;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        SET SESSION innodb_lock_wait_timeout = v_lock_wait;
        RESIGNAL;
    END;

    IF var_sandi IS NULL OR var_sandi = '' OR CHAR_LENGTH(var_sandi) > 255 THEN
        SIGNAL SQLSTATE '45000'
            SET MESSAGE_TEXT = 'user_ubah_sandi: the password must be 1 to 255 characters';
    END IF;
    -- Refused before any lock: an account of a tenant the database account may not reach is
    -- an unknown account. The update below is bound to the tenant read here.
    SELECT tenant_id INTO v_tenant FROM user_account
     WHERE user_name = var_user AND user_level = 'admin_loket';
    IF v_tenant IS NULL OR NOT desk_may_reach(v_tenant) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'user_ubah_sandi: unknown account';
    END IF;
    CALL desk_lock_wait();
    attempt: LOOP
        SET v_attempt = v_attempt + 1;
        BEGIN
            -- Lost to a concurrent writer: try again (see the top of the file).
            DECLARE EXIT HANDLER FOR 1213
            BEGIN
                IF desk_retry_spent(v_attempt) THEN
                    RESIGNAL;
                END IF;
            END;
            UPDATE user_account
               SET user_password = var_sandi
             WHERE user_name = var_user AND user_level = 'admin_loket' AND tenant_id = v_tenant;
            SET v_done = TRUE;
        END;
        IF v_done THEN
            LEAVE attempt;
        END IF;
        CALL desk_retry_pause(v_attempt);
    END LOOP;
    SET SESSION innodb_lock_wait_timeout = v_lock_wait;
END;;

-- ---------------------------------------------------------------------------------------
-- The ticket kiosk (ambilantrian). Its account may EXECUTE antrian_ambil and kios_tenant
-- (@desk_role = 'kios'); the demo and the tests issue tickets with antrian_ambil too.
-- ---------------------------------------------------------------------------------------

-- Issues the next ticket of today for a tenant (kiosk, demo simulator, tests). The tenant's
-- row lock serialises concurrent issues; the unique key backs it up. A tenant the account may
-- not reach is an unknown tenant; one out of service (tenant_aktif = 0) is refused.
DROP PROCEDURE IF EXISTS antrian_ambil;;
CREATE PROCEDURE antrian_ambil(
    IN vTenant MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)
    MODIFIES SQL DATA
    SQL SECURITY DEFINER
BEGIN
    DECLARE v_tenant VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
    DECLARE v_day DATE;
    DECLARE v_nomor INT UNSIGNED;
    DECLARE v_id BIGINT UNSIGNED;
    DECLARE v_waiting INT UNSIGNED;
    DECLARE v_aktif TINYINT;
    DECLARE v_msg VARCHAR(128);
    DECLARE v_attempt INT DEFAULT 0;
    DECLARE v_done BOOL DEFAULT FALSE;
    DECLARE v_inserted INT;
    DECLARE v_lock_wait BIGINT UNSIGNED DEFAULT @@SESSION.innodb_lock_wait_timeout;
    -- A lookup that finds nothing leaves its variable NULL, which the body checks.
    DECLARE CONTINUE HANDLER FOR NOT FOUND BEGIN END;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        SET @antrian_hari_by_caller = NULL;
        ROLLBACK;
        SET SESSION innodb_lock_wait_timeout = v_lock_wait;
        RESIGNAL;
    END;

    -- Refused before any lock: a tenant the account may not reach is an unknown tenant.
    IF NOT desk_may_reach(vTenant) THEN
        SET v_msg = COALESCE(CONCAT('antrian_ambil: unknown tenant ''', LEFT(vTenant, 40), ''''),
                             'antrian_ambil: no tenant given');
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = v_msg;
    END IF;
    CALL desk_lock_wait();
    attempt: LOOP
        SET v_attempt = v_attempt + 1;
        BEGIN
            -- Lost to a concurrent writer: roll back and try again (see the top of the file).
            -- A duplicate number means another node issued it first.
            DECLARE EXIT HANDLER FOR 1213, 1062
            BEGIN
                SET @antrian_hari_by_caller = NULL;
                ROLLBACK;
                IF desk_retry_spent(v_attempt) THEN
                    RESIGNAL;
                END IF;
            END;
            SET v_tenant = NULL;
            SET TRANSACTION ISOLATION LEVEL READ COMMITTED;
            START TRANSACTION;
            SET v_aktif = NULL;
            SELECT tenant_id, tenant_aktif INTO v_tenant, v_aktif
              FROM tenant WHERE tenant_id = vTenant FOR UPDATE;
            IF v_tenant IS NULL THEN
                SET v_msg = COALESCE(CONCAT('antrian_ambil: unknown tenant ''', LEFT(vTenant, 40), ''''),
                             'antrian_ambil: no tenant given');
                SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = v_msg;
            END IF;
            IF v_aktif = 0 THEN
                SET v_msg = CONCAT('antrian_ambil: tenant ''', v_tenant, ''' is out of service');
                SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = v_msg;
            END IF;
            SET v_day = CURDATE();
            -- The tenant's row lock above serialises the issuers of one tenant on this server,
            -- so the highest number is read without locking any ticket: a locking read here
            -- could take the day's tickets in another order than a counter's call does and
            -- deadlock with it. Read committed, it sees every ticket committed before the lock
            -- was granted; the unique key backs it up.
            SELECT MAX(ar_nomorurut) INTO v_nomor
              FROM antrian
             WHERE tenant_id = v_tenant AND ar_tanggal = v_day;
            -- On a cluster another node may have issued this number in a write this node has
            -- not applied yet. The insert then finds it taken as soon as that write lands; it
            -- says so by inserting nothing rather than by an error, because an error raised
            -- while the node aborts this transaction for that very write escapes the handler
            -- above and reaches the kiosk as the duplicate itself. The attempt is then lost
            -- like a deadlock, and the next one reads the number that node issued.
            SET v_nomor = COALESCE(v_nomor, 0) + 1;
            SET @antrian_hari_by_caller = 1;
            INSERT IGNORE INTO antrian (tenant_id, ar_tanggal, ar_nomorurut)
            VALUES (v_tenant, v_day, v_nomor);
            SET v_inserted = ROW_COUNT();
            SET @antrian_hari_by_caller = NULL;
            IF v_inserted = 1 THEN
                SET v_id = LAST_INSERT_ID();
                CALL antrian_hari_refresh(v_tenant, v_day);
                -- The tickets waiting with this one, as the summary holds them while it is
                -- locked.
                SELECT sisa_antrian INTO v_waiting
                  FROM antrian_hari
                 WHERE tenant_id = v_tenant AND ar_tanggal = v_day;
                COMMIT;
                SET v_done = TRUE;
            ELSE
                ROLLBACK;
            END IF;
        END;
        IF v_done THEN
            LEAVE attempt;
        END IF;
        IF desk_retry_spent(v_attempt) THEN
            SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT =
                'antrian_ambil: the ticket number was taken on another server at every attempt; no ticket was issued';
        END IF;
        CALL desk_retry_pause(v_attempt);
    END LOOP;
    SET SESSION innodb_lock_wait_timeout = v_lock_wait;

    SELECT v_id AS ar_id, v_nomor AS ar_nomorurut, v_waiting AS sisa_antrian;
END;;

-- The tenants of a kiosk's zone: vTenants lists their ids (desk_tenant_list). One row per
-- listed tenant the account may reach, in the order listed (desk_zone_tenants). Reads only.
DROP PROCEDURE IF EXISTS kios_tenant;;
CREATE PROCEDURE kios_tenant(
    IN vTenants MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)
    READS SQL DATA
    SQL SECURITY DEFINER
BEGIN
    CALL desk_zone_tenants(desk_tenant_list(vTenants, 'kios_tenant'));
END;;

-- ---------------------------------------------------------------------------------------
-- The hall display (layarantrian). Read-only; its account may EXECUTE these two alone
-- (@desk_role = 'layar'). A display polls them every 250 to 300 ms on one connection that
-- stays open, so the server keeps their routines loaded between polls. vTenants is the
-- zone (desk_tenant_list), matched as a list with FIND_IN_SET, never made into SQL text. A
-- tenant the account may not reach is left out before any of its rows is read.
-- ---------------------------------------------------------------------------------------

-- Every call and recall of the zone made at or after vSince ('YYYY-MM-DD hh:mm:ss' with up to
-- six decimals; empty for the start of today), at most the latest 200, oldest first (time,
-- then ap_id). Calls do not commit in the order of their ids or times: the display reads an
-- overlapping window and drops what it has seen. Each row also carries the server's time
-- (sekarang), against which the display tells a fresh call from an old one. The tenant's
-- letter is empty when it has none. Reads ix_panggil_tenant by (tenant, time) per tenant.
DROP PROCEDURE IF EXISTS layar_panggilan;;
CREATE PROCEDURE layar_panggilan(
    IN vTenants MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN vSince   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)
    READS SQL DATA
    SQL SECURITY DEFINER
BEGIN
    DECLARE v_list VARCHAR(2000) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci
        DEFAULT desk_tenant_list(vTenants, 'layar_panggilan');
    DECLARE v_since DATETIME(6);
    DECLARE v_now VARCHAR(26) DEFAULT DATE_FORMAT(NOW(6), '%Y-%m-%d %H:%i:%s.%f');
    -- Read for desk_login's refusal of a session an anonymous account could have taken, also
    -- when no row would call it (DO would turn the refusal into a warning).
    DECLARE v_login VARCHAR(300) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT desk_login();

    IF vSince IS NULL OR TRIM(vSince) = '' THEN
        SET v_since = CURDATE();
    ELSEIF TRIM(vSince) REGEXP '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}([.][0-9]{1,6})?$' THEN
        SET v_since = CAST(TRIM(vSince) AS DATETIME(6));
    END IF;
    IF v_since IS NULL THEN
        SIGNAL SQLSTATE '45000'
            SET MESSAGE_TEXT = 'layar_panggilan: the time must read YYYY-MM-DD hh:mm:ss';
    END IF;

    SELECT c.* FROM (
        SELECT p.ap_id, p.ar_id, p.tenant_id, t.tenant_huruf, a.ar_nomorurut, p.ar_loket,
               p.ap_recall, DATE_FORMAT(p.called_at, '%Y-%m-%d %H:%i:%s.%f') AS called_at,
               v_now AS sekarang
          FROM tenant t
          JOIN antrian_panggil p ON p.tenant_id = t.tenant_id AND p.called_at >= v_since
          JOIN antrian a ON a.ar_id = p.ar_id
         WHERE FIND_IN_SET(t.tenant_id, v_list) > 0 AND desk_may_reach(t.tenant_id)
         ORDER BY p.called_at DESC, p.ap_id DESC
         LIMIT 200) c
     ORDER BY c.called_at, c.ap_id;
END;;

-- The zone's tenants in the order listed, with today's waiting counts (desk_zone_tenants).
DROP PROCEDURE IF EXISTS layar_tunggu;;
CREATE PROCEDURE layar_tunggu(
    IN vTenants MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)
    READS SQL DATA
    SQL SECURITY DEFINER
BEGIN
    CALL desk_zone_tenants(desk_tenant_list(vTenants, 'layar_tunggu'));
END;;

-- ---------------------------------------------------------------------------------------
-- The office report (kelolaantrian). Read-only; the report account may EXECUTE these two
-- alone (desk_account.sql with @desk_role = 'laporan'). vTenants lists tenant ids
-- (desk_tenant_list), matched as a list with FIND_IN_SET and never made into SQL text; empty
-- for every tenant the account reaches. A tenant the account may not reach is left out before
-- any of its rows is read. The figures are computed by the program from these rows, each
-- defined once there (src/kelola, README.md "Meaning").
-- ---------------------------------------------------------------------------------------

-- The tenants of the report, ordered by id: tenant_id, tenant_nama, tenant_standar_menit
-- (the waiting standard in minutes, NULL when none is set) and sekarang, the server's clock
-- ('YYYY-MM-DD hh:mm:ss'), the moment the report is made.
DROP PROCEDURE IF EXISTS laporan_tenant;;
CREATE PROCEDURE laporan_tenant(
    IN vTenants MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)
    READS SQL DATA
    SQL SECURITY DEFINER
BEGIN
    DECLARE v_list VARCHAR(2000) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci
        DEFAULT desk_tenant_list(COALESCE(vTenants, ''), 'laporan_tenant');
    -- Read for desk_login's refusal of a session an anonymous account could have taken, also
    -- when no row would call it (DO would turn the refusal into a warning).
    DECLARE v_login VARCHAR(300) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT desk_login();

    SELECT t.tenant_id, t.tenant_nama, t.tenant_standar_menit,
           DATE_FORMAT(NOW(), '%Y-%m-%d %H:%i:%s') AS sekarang
      FROM tenant t
     WHERE (v_list = '' OR FIND_IN_SET(t.tenant_id, v_list) > 0) AND desk_may_reach(t.tenant_id)
     ORDER BY t.tenant_id;
END;;

-- Every ticket of the report's tenants taken on a day from vDari to vSampai ('YYYY-MM-DD',
-- both included, vSampai before vDari plus a year), one row each, in no particular order:
-- tenant_id, ar_tanggal (its day), diambil (when it was taken, 'YYYY-MM-DD hh:mm:ss'),
-- panggilan (its first call: 'YYYY-MM-DD hh:mm:ss.ffffff', a space and the counter; NULL when
-- never called) and ulang (its calls after the first).
-- The server's work grows with the period's rows: ix_antrian_laporan gives the tickets of
-- each tenant's days, ix_panggil_laporan each one's first call, its counter and the number of
-- calls.
DROP PROCEDURE IF EXISTS laporan_antrian;;
CREATE PROCEDURE laporan_antrian(
    IN vTenants MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN vDari    MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN vSampai  MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)
    READS SQL DATA
    SQL SECURITY DEFINER
BEGIN
    DECLARE v_list VARCHAR(2000) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci
        DEFAULT desk_tenant_list(COALESCE(vTenants, ''), 'laporan_antrian');
    DECLARE v_dari DATE;
    DECLARE v_sampai DATE;

    IF vDari REGEXP '^[0-9]{4}-[0-9]{2}-[0-9]{2}$' AND vSampai REGEXP '^[0-9]{4}-[0-9]{2}-[0-9]{2}$' THEN
        -- A day that does not exist ('2026-02-30') leaves both NULL.
        BEGIN
            DECLARE EXIT HANDLER FOR 1292 SET v_dari = NULL, v_sampai = NULL;
            SET v_dari = STR_TO_DATE(vDari, '%Y-%m-%d');
            SET v_sampai = STR_TO_DATE(vSampai, '%Y-%m-%d');
        END;
    END IF;
    IF v_dari IS NULL OR v_sampai IS NULL OR v_sampai < v_dari
       OR v_sampai >= v_dari + INTERVAL 1 YEAR THEN
        SIGNAL SQLSTATE '45000'
            SET MESSAGE_TEXT = 'laporan_antrian: the period must be two days YYYY-MM-DD, the second not before the first, less than a year apart';
    END IF;

    -- Tenant by tenant and day by day (a join on both key parts: a range of days after a
    -- tenant's equality would be read as a filter over all of the tenant's tickets). The first
    -- call and its counter come from one covering read of the ticket's calls in time order
    -- (the calls of one ticket are serialised by its row lock, so no two share a time).
    WITH RECURSIVE hari (d) AS (
        SELECT v_dari
        UNION ALL
        SELECT d + INTERVAL 1 DAY FROM hari WHERE d < v_sampai)
    SELECT a.tenant_id, a.ar_tanggal, DATE_FORMAT(a.created_at, '%Y-%m-%d %H:%i:%s') AS diambil,
           (SELECT CONCAT(DATE_FORMAT(f.called_at, '%Y-%m-%d %H:%i:%s.%f'), ' ', f.ar_loket)
              FROM antrian_panggil f FORCE INDEX (ix_panggil_laporan)
             WHERE f.ar_id = a.ar_id ORDER BY f.called_at LIMIT 1) AS panggilan,
           (SELECT GREATEST(COUNT(*), 1) - 1 FROM antrian_panggil n FORCE INDEX (ix_panggil_laporan)
             WHERE n.ar_id = a.ar_id) AS ulang
      FROM tenant t
      STRAIGHT_JOIN hari h
      STRAIGHT_JOIN antrian a FORCE INDEX (ix_antrian_laporan)
        ON a.tenant_id = t.tenant_id AND a.ar_tanggal = h.d
     WHERE (v_list = '' OR FIND_IN_SET(t.tenant_id, v_list) > 0)
       AND desk_may_reach(t.tenant_id);
END;;

-- ---------------------------------------------------------------------------------------
-- The office's administration (kelolaantrian with an account of the role 'kelola'):
-- tenants, counter operators, the programs' database accounts and the history of every
-- change. That account may EXECUTE the report's procedures and these (desk_role_procedures),
-- no table: everything it changes goes through the checks below. What an administrator types
-- arrives as bound data and is checked against a plain pattern before it is used; an account
-- name and host enter account statements only as quoted literals (QUOTE()). Messages are
-- Indonesian, for the program to show as they are. Each action is one transaction; one that
-- makes or removes a MariaDB account (which commits by itself) undoes what it did when a later
-- step fails. Accounts are made with the rights of this file's DEFINER: load it as root, who
-- may CREATE USER and GRANT. Only accounts listed in desk_account_made are ever changed.
-- ---------------------------------------------------------------------------------------

-- The procedures each role may EXECUTE, comma-separated, as desk_account.sql and
-- kelola_akun_buat grant them; NULL for a word that names no role.
DROP FUNCTION IF EXISTS desk_role_procedures;;
CREATE FUNCTION desk_role_procedures(pRole VARCHAR(20))
    RETURNS VARCHAR(1000)
    DETERMINISTIC
    NO SQL
    SQL SECURITY DEFINER
RETURN CASE pRole
    WHEN 'desk' THEN 'login_cek,admloket_notyetcalled_cek,admloket_call_new,antrian_called,user_cek_sandi,user_ubah_sandi'
    WHEN 'layar' THEN 'layar_panggilan,layar_tunggu'
    WHEN 'kios' THEN 'antrian_ambil,kios_tenant'
    WHEN 'laporan' THEN 'laporan_tenant,laporan_antrian'
    WHEN 'kelola' THEN CONCAT('laporan_tenant,laporan_antrian,',
        'kelola_tenant_daftar,kelola_tenant_tambah,kelola_tenant_ubah,kelola_tenant_aktif,',
        'kelola_petugas_daftar,kelola_petugas_tambah,kelola_petugas_ubah,kelola_petugas_aktif,',
        'kelola_petugas_sandi,kelola_akun_daftar,kelola_akun_buat,kelola_akun_zona,',
        'kelola_akun_sandi,kelola_akun_hapus,kelola_riwayat_daftar')
END;;

-- Whether pText is all of a plain pattern (compared byte by byte: no letter outside A-Z
-- passes for one inside).
DROP FUNCTION IF EXISTS kelola_pola;;
CREATE FUNCTION kelola_pola(
    pText    MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    pPattern VARCHAR(100))
    RETURNS BOOL
    DETERMINISTIC
    NO SQL
    SQL SECURITY DEFINER
RETURN pText IS NOT NULL AND CAST(pText AS BINARY) REGEXP pPattern;;

-- Refuses with pMessage.
DROP PROCEDURE IF EXISTS kelola_tolak;;
CREATE PROCEDURE kelola_tolak(IN pMessage VARCHAR(200))
    NO SQL
    SQL SECURITY DEFINER
BEGIN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = pMessage;
END;;

-- Writes one line of the history, inside the caller's transaction.
DROP PROCEDURE IF EXISTS kelola_catat;;
CREATE PROCEDURE kelola_catat(
    IN pAksi    VARCHAR(40),
    IN pSasaran MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN pRincian MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)
    MODIFIES SQL DATA
    SQL SECURITY DEFINER
BEGIN
    INSERT INTO kelola_riwayat (rw_oleh, rw_aksi, rw_sasaran, rw_rincian)
    VALUES (LEFT(USER(), 300), pAksi, LEFT(pSasaran, 200), LEFT(COALESCE(pRincian, ''), 1000));
END;;

-- The tenant's fields as an administrator types them: a name, a short name for screens (up to
-- 16 characters, may be empty), a description (may be empty), a letter (up to three capitals,
-- or none) and a waiting standard (whole minutes 1 to 600, or empty for none, given back in
-- pMenit as NULL).
DROP PROCEDURE IF EXISTS kelola_tenant_periksa;;
CREATE PROCEDURE kelola_tenant_periksa(
    IN pNama    MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN pSingkat MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN pUrusan  MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN pHuruf   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN pStandar MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    OUT pMenit  SMALLINT UNSIGNED)
    NO SQL
    SQL SECURITY DEFINER
BEGIN
    IF pNama IS NULL OR TRIM(pNama) = '' OR CHAR_LENGTH(pNama) > 150 THEN
        CALL kelola_tolak('Nama layanan wajib diisi, paling banyak 150 karakter.');
    END IF;
    IF CHAR_LENGTH(TRIM(COALESCE(pSingkat, ''))) > 16 THEN
        CALL kelola_tolak('Nama singkat layanan paling banyak 16 karakter.');
    END IF;
    IF CHAR_LENGTH(COALESCE(pUrusan, '')) > 255 THEN
        CALL kelola_tolak('Uraian layanan paling banyak 255 karakter.');
    END IF;
    IF NOT kelola_pola(COALESCE(pHuruf, ''), '^[A-Z]{0,3}$') THEN
        CALL kelola_tolak('Huruf antrian: paling banyak 3 huruf besar A-Z, atau kosong.');
    END IF;
    SET pMenit = NULL;
    IF TRIM(COALESCE(pStandar, '')) <> '' THEN
        IF NOT kelola_pola(TRIM(pStandar), '^[0-9]{1,3}$')
           OR CAST(TRIM(pStandar) AS UNSIGNED) NOT BETWEEN 1 AND 600 THEN
            CALL kelola_tolak('Standar waktu tunggu: 1 sampai 600 menit, atau kosong bila belum ada.');
        END IF;
        SET pMenit = CAST(TRIM(pStandar) AS UNSIGNED);
    END IF;
END;;

-- Every tenant, in service or not, ordered by id: tenant_id, tenant_nama, tenant_urusan,
-- tenant_huruf, tenant_standar_menit (NULL when none), tenant_aktif (1 or 0), tenant_singkat
-- (empty when none) and petugas_aktif (its active operators). Also the program's test of the account's role.
DROP PROCEDURE IF EXISTS kelola_tenant_daftar;;
CREATE PROCEDURE kelola_tenant_daftar()
    READS SQL DATA
    SQL SECURITY DEFINER
BEGIN
    SELECT t.tenant_id, t.tenant_nama, t.tenant_urusan, t.tenant_huruf, t.tenant_standar_menit,
           t.tenant_aktif, t.tenant_singkat,
           (SELECT COUNT(*) FROM user_account u
             WHERE u.tenant_id = t.tenant_id AND u.user_active = 1) AS petugas_aktif
      FROM tenant t
     ORDER BY t.tenant_id;
END;;

-- A new tenant, in service. Its id: 1 to 20 letters, digits, '_' or '-'.
DROP PROCEDURE IF EXISTS kelola_tenant_tambah;;
CREATE PROCEDURE kelola_tenant_tambah(
    IN vId      MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN vNama    MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN vSingkat MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN vUrusan  MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN vHuruf   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN vStandar MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)
    MODIFIES SQL DATA
    SQL SECURITY DEFINER
BEGIN
    DECLARE v_menit SMALLINT UNSIGNED;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        ROLLBACK;
        RESIGNAL;
    END;

    IF NOT kelola_pola(vId, '^[A-Za-z0-9_-]{1,20}$') THEN
        CALL kelola_tolak('Kode layanan: 1 sampai 20 huruf, angka, _ atau -, tanpa spasi.');
    END IF;
    CALL kelola_tenant_periksa(vNama, vSingkat, vUrusan, vHuruf, vStandar, v_menit);
    START TRANSACTION;
    IF EXISTS (SELECT 1 FROM tenant WHERE tenant_id = vId FOR UPDATE) THEN
        CALL kelola_tolak(CONCAT('Kode layanan ', vId, ' sudah dipakai.'));
    END IF;
    INSERT INTO tenant (tenant_id, tenant_nama, tenant_singkat, tenant_urusan, tenant_huruf,
                        tenant_standar_menit)
    VALUES (vId, TRIM(vNama), TRIM(COALESCE(vSingkat, '')), COALESCE(vUrusan, ''),
            COALESCE(vHuruf, ''), v_menit);
    CALL kelola_catat('layanan_tambah', vId,
                      CONCAT_WS('; ', TRIM(vNama), NULLIF(TRIM(vSingkat), ''), vHuruf,
                                CONCAT(COALESCE(v_menit, '-'), ' menit')));
    COMMIT;
END;;

-- Changes a tenant's name, short name, description, letter and waiting standard.
DROP PROCEDURE IF EXISTS kelola_tenant_ubah;;
CREATE PROCEDURE kelola_tenant_ubah(
    IN vId      MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN vNama    MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN vSingkat MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN vUrusan  MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN vHuruf   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN vStandar MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)
    MODIFIES SQL DATA
    SQL SECURITY DEFINER
BEGIN
    DECLARE v_menit SMALLINT UNSIGNED;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        ROLLBACK;
        RESIGNAL;
    END;

    CALL kelola_tenant_periksa(vNama, vSingkat, vUrusan, vHuruf, vStandar, v_menit);
    START TRANSACTION;
    IF vId IS NULL OR NOT EXISTS (SELECT 1 FROM tenant WHERE tenant_id = vId FOR UPDATE) THEN
        CALL kelola_tolak(CONCAT('Layanan ', COALESCE(LEFT(vId, 40), ''), ' tidak ada.'));
    END IF;
    UPDATE tenant
       SET tenant_nama = TRIM(vNama), tenant_singkat = TRIM(COALESCE(vSingkat, '')),
           tenant_urusan = COALESCE(vUrusan, ''),
           tenant_huruf = COALESCE(vHuruf, ''), tenant_standar_menit = v_menit
     WHERE tenant_id = vId;
    CALL kelola_catat('layanan_ubah', vId,
                      CONCAT_WS('; ', TRIM(vNama), NULLIF(TRIM(vSingkat), ''), vHuruf,
                                CONCAT(COALESCE(v_menit, '-'), ' menit')));
    COMMIT;
END;;

-- Takes a tenant out of service (vAktif '0') or back ('1'). Nothing is deleted: its tickets,
-- operators and accounts stay; the kiosks and displays leave it out from their next poll.
DROP PROCEDURE IF EXISTS kelola_tenant_aktif;;
CREATE PROCEDURE kelola_tenant_aktif(
    IN vId    MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN vAktif MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)
    MODIFIES SQL DATA
    SQL SECURITY DEFINER
BEGIN
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        ROLLBACK;
        RESIGNAL;
    END;

    IF vAktif IS NULL OR vAktif NOT IN ('0', '1') THEN
        CALL kelola_tolak('Status layanan harus 1 (melayani) atau 0 (tidak melayani).');
    END IF;
    START TRANSACTION;
    IF vId IS NULL OR NOT EXISTS (SELECT 1 FROM tenant WHERE tenant_id = vId FOR UPDATE) THEN
        CALL kelola_tolak(CONCAT('Layanan ', COALESCE(LEFT(vId, 40), ''), ' tidak ada.'));
    END IF;
    UPDATE tenant SET tenant_aktif = vAktif WHERE tenant_id = vId;
    CALL kelola_catat(IF(vAktif = '1', 'layanan_buka', 'layanan_tutup'), vId, '');
    COMMIT;
END;;

-- The operator's fields: a full name, an existing tenant and a counter (1 to 10 letters or
-- digits).
DROP PROCEDURE IF EXISTS kelola_petugas_periksa;;
CREATE PROCEDURE kelola_petugas_periksa(
    IN pNama   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN pTenant MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN pLoket  MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)
    READS SQL DATA
    SQL SECURITY DEFINER
BEGIN
    IF pNama IS NULL OR TRIM(pNama) = '' OR CHAR_LENGTH(pNama) > 150 THEN
        CALL kelola_tolak('Nama lengkap wajib diisi, paling banyak 150 karakter.');
    END IF;
    IF pTenant IS NULL OR NOT EXISTS (SELECT 1 FROM tenant WHERE tenant_id = pTenant) THEN
        CALL kelola_tolak(CONCAT('Layanan ', COALESCE(LEFT(pTenant, 40), ''), ' tidak ada.'));
    END IF;
    IF NOT kelola_pola(pLoket, '^[A-Za-z0-9]{1,10}$') THEN
        CALL kelola_tolak('Nomor loket: 1 sampai 10 huruf atau angka.');
    END IF;
END;;

-- A counter password: 6 to 255 characters, kept exactly as typed.
DROP PROCEDURE IF EXISTS kelola_sandi_periksa;;
CREATE PROCEDURE kelola_sandi_periksa(
    IN pSandi MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)
    NO SQL
    SQL SECURITY DEFINER
BEGIN
    IF pSandi IS NULL OR CHAR_LENGTH(pSandi) NOT BETWEEN 6 AND 255 THEN
        CALL kelola_tolak('Kata sandi: 6 sampai 255 karakter.');
    END IF;
END;;

-- Every counter operator: user_name, user_fullname, tenant_id, tenant_nama, user_loket and
-- user_active (1 or 0), by tenant, counter and name.
DROP PROCEDURE IF EXISTS kelola_petugas_daftar;;
CREATE PROCEDURE kelola_petugas_daftar()
    READS SQL DATA
    SQL SECURITY DEFINER
BEGIN
    SELECT u.user_name, u.user_fullname, u.tenant_id, COALESCE(t.tenant_nama, '') AS tenant_nama,
           u.user_loket, u.user_active
      FROM user_account u
      LEFT JOIN tenant t ON t.tenant_id = u.tenant_id
     WHERE u.user_level = 'admin_loket'
     ORDER BY u.tenant_id, u.user_loket, u.user_name;
END;;

-- A new counter operator, active. Its login name: 1 to 50 letters, digits, '.', '_' or '-',
-- unused whatever the case.
DROP PROCEDURE IF EXISTS kelola_petugas_tambah;;
CREATE PROCEDURE kelola_petugas_tambah(
    IN vUser   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN vNama   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN vTenant MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN vLoket  MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN vSandi  MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)
    MODIFIES SQL DATA
    SQL SECURITY DEFINER
BEGIN
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        ROLLBACK;
        RESIGNAL;
    END;

    IF NOT kelola_pola(vUser, '^[A-Za-z0-9_.-]{1,50}$') THEN
        CALL kelola_tolak('Nama pengguna: 1 sampai 50 huruf, angka, titik, _ atau -, tanpa spasi.');
    END IF;
    CALL kelola_petugas_periksa(vNama, vTenant, vLoket);
    CALL kelola_sandi_periksa(vSandi);
    START TRANSACTION;
    IF EXISTS (SELECT 1 FROM user_account WHERE user_name = vUser FOR UPDATE) THEN
        CALL kelola_tolak(CONCAT('Nama pengguna ', vUser, ' sudah dipakai.'));
    END IF;
    INSERT INTO user_account (user_name, user_password, user_fullname, user_level, user_active,
                              tenant_id, user_loket)
    VALUES (vUser, vSandi, TRIM(vNama), 'admin_loket', 1, vTenant, vLoket);
    CALL kelola_catat('petugas_tambah', vUser,
                      CONCAT(TRIM(vNama), '; layanan ', vTenant, '; loket ', vLoket));
    COMMIT;
END;;

-- Changes an operator's full name, tenant and counter.
DROP PROCEDURE IF EXISTS kelola_petugas_ubah;;
CREATE PROCEDURE kelola_petugas_ubah(
    IN vUser   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN vNama   MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN vTenant MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN vLoket  MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)
    MODIFIES SQL DATA
    SQL SECURITY DEFINER
BEGIN
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        ROLLBACK;
        RESIGNAL;
    END;

    CALL kelola_petugas_periksa(vNama, vTenant, vLoket);
    START TRANSACTION;
    IF vUser IS NULL OR NOT EXISTS (SELECT 1 FROM user_account
                                     WHERE user_name = vUser AND user_level = 'admin_loket'
                                       FOR UPDATE) THEN
        CALL kelola_tolak(CONCAT('Petugas ', COALESCE(LEFT(vUser, 50), ''), ' tidak ada.'));
    END IF;
    UPDATE user_account SET user_fullname = TRIM(vNama), tenant_id = vTenant, user_loket = vLoket
     WHERE user_name = vUser AND user_level = 'admin_loket';
    CALL kelola_catat('petugas_ubah', vUser,
                      CONCAT(TRIM(vNama), '; layanan ', vTenant, '; loket ', vLoket));
    COMMIT;
END;;

-- Deactivates an operator (vAktif '0': login_cek refuses it at every desk) or makes it active
-- again ('1').
DROP PROCEDURE IF EXISTS kelola_petugas_aktif;;
CREATE PROCEDURE kelola_petugas_aktif(
    IN vUser  MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN vAktif MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)
    MODIFIES SQL DATA
    SQL SECURITY DEFINER
BEGIN
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        ROLLBACK;
        RESIGNAL;
    END;

    IF vAktif IS NULL OR vAktif NOT IN ('0', '1') THEN
        CALL kelola_tolak('Status petugas harus 1 (aktif) atau 0 (nonaktif).');
    END IF;
    START TRANSACTION;
    IF vUser IS NULL OR NOT EXISTS (SELECT 1 FROM user_account
                                     WHERE user_name = vUser AND user_level = 'admin_loket'
                                       FOR UPDATE) THEN
        CALL kelola_tolak(CONCAT('Petugas ', COALESCE(LEFT(vUser, 50), ''), ' tidak ada.'));
    END IF;
    UPDATE user_account SET user_active = vAktif
     WHERE user_name = vUser AND user_level = 'admin_loket';
    CALL kelola_catat(IF(vAktif = '1', 'petugas_aktifkan', 'petugas_nonaktifkan'), vUser, '');
    COMMIT;
END;;

-- Sets an operator's new password (one forgotten). The history says that it changed, never
-- what to.
DROP PROCEDURE IF EXISTS kelola_petugas_sandi;;
CREATE PROCEDURE kelola_petugas_sandi(
    IN vUser  MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN vSandi MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)
    MODIFIES SQL DATA
    SQL SECURITY DEFINER
BEGIN
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        ROLLBACK;
        RESIGNAL;
    END;

    CALL kelola_sandi_periksa(vSandi);
    START TRANSACTION;
    IF vUser IS NULL OR NOT EXISTS (SELECT 1 FROM user_account
                                     WHERE user_name = vUser AND user_level = 'admin_loket'
                                       FOR UPDATE) THEN
        CALL kelola_tolak(CONCAT('Petugas ', COALESCE(LEFT(vUser, 50), ''), ' tidak ada.'));
    END IF;
    UPDATE user_account SET user_password = vSandi
     WHERE user_name = vUser AND user_level = 'admin_loket';
    CALL kelola_catat('petugas_sandi', vUser, '');
    COMMIT;
END;;

-- A zone as an administrator types it: tenant ids separated by commas (desk_tenant_list),
-- each naming a tenant, given back in pIds in the stored spelling without repeats; '' (or
-- only blanks) for an account shared by every tenant.
DROP PROCEDURE IF EXISTS kelola_zona_periksa;;
CREATE PROCEDURE kelola_zona_periksa(
    IN pZona MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    OUT pIds VARCHAR(2000) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)
    READS SQL DATA
    SQL SECURITY DEFINER
BEGIN
    DECLARE v_rest VARCHAR(2000) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
    DECLARE v_one VARCHAR(2000) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
    DECLARE v_id VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;

    IF CHAR_LENGTH(COALESCE(pZona, '')) > 2000 THEN
        CALL kelola_tolak('Daftar layanan paling banyak 2000 karakter.');
    END IF;
    SET pIds = '';
    SET v_rest = desk_tenant_list(COALESCE(pZona, ''), 'kelola');
    IF v_rest = '' THEN
        SET v_rest = NULL;
    END IF;
    WHILE v_rest IS NOT NULL DO
        SET v_one = SUBSTRING_INDEX(v_rest, ',', 1);
        SET v_rest = IF(LOCATE(',', v_rest) > 0, SUBSTRING(v_rest, LOCATE(',', v_rest) + 1), NULL);
        SET v_id = NULL;
        SELECT MIN(tenant_id) INTO v_id FROM tenant WHERE tenant_id = v_one;
        IF v_id IS NULL THEN
            CALL kelola_tolak(CONCAT('Layanan ', LEFT(v_one, 40), ' tidak ada.'));
        END IF;
        IF FIND_IN_SET(v_id, pIds) = 0 THEN
            SET pIds = CONCAT(pIds, IF(pIds = '', '', ','), v_id);
        END IF;
    END WHILE;
END;;

-- Lists account pUser with the tenants pIds ('' for every tenant), replacing what it had.
DROP PROCEDURE IF EXISTS kelola_zona_tulis;;
CREATE PROCEDURE kelola_zona_tulis(
    IN pUser VARCHAR(32) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
    IN pIds  VARCHAR(2000) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)
    MODIFIES SQL DATA
    SQL SECURITY DEFINER
BEGIN
    DECLARE v_rest VARCHAR(2000) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci DEFAULT pIds;
    DELETE FROM desk_account_tenant WHERE db_user = pUser;
    IF v_rest = '' THEN
        INSERT INTO desk_account_tenant (db_user, tenant_id) VALUES (pUser, '');
    END IF;
    WHILE v_rest <> '' DO
        INSERT INTO desk_account_tenant (db_user, tenant_id)
        VALUES (pUser, SUBSTRING_INDEX(v_rest, ',', 1));
        SET v_rest = IF(LOCATE(',', v_rest) > 0, SUBSTRING(v_rest, LOCATE(',', v_rest) + 1), '');
    END WHILE;
END;;

-- A new password for a program account: 24 characters from 18 random bytes.
DROP FUNCTION IF EXISTS kelola_sandi_baru;;
CREATE FUNCTION kelola_sandi_baru()
    RETURNS VARCHAR(24)
    NOT DETERMINISTIC
    NO SQL
    SQL SECURITY DEFINER
RETURN REPLACE(REPLACE(TO_BASE64(RANDOM_BYTES(18)), '+', 'x'), '/', 'y');;

-- The account made by these procedures under user name pUser, with its host in pHost
-- (refused when there is none, or when it no longer exists on the server).
DROP PROCEDURE IF EXISTS kelola_akun_cari;;
CREATE PROCEDURE kelola_akun_cari(
    IN pUser  MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    OUT pHost VARCHAR(60) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)
    READS SQL DATA
    SQL SECURITY DEFINER
BEGIN
    SET pHost = NULL;
    SELECT MIN(db_host) INTO pHost FROM desk_account_made
     WHERE db_user = CAST(pUser AS CHAR CHARACTER SET utf8mb4) COLLATE utf8mb4_bin;
    IF pHost IS NULL THEN
        CALL kelola_tolak(CONCAT('Akun ', COALESCE(LEFT(pUser, 40), ''),
                                 ' tidak dibuat lewat Kelola Antrian; akun ini tidak dapat diubah di sini.'));
    END IF;
END;;

-- Every program account made here: db_user, db_host, db_role, zona (its tenant ids, comma-
-- separated; empty when shared), bersama (1 when shared by every tenant), made_at and ada
-- (0 when the account was dropped by hand since).
DROP PROCEDURE IF EXISTS kelola_akun_daftar;;
CREATE PROCEDURE kelola_akun_daftar()
    READS SQL DATA
    SQL SECURITY DEFINER
BEGIN
    SELECT m.db_user, m.db_host, m.db_role,
           COALESCE(GROUP_CONCAT(NULLIF(d.tenant_id, '') ORDER BY d.tenant_id), '') AS zona,
           COALESCE(MAX(d.tenant_id = ''), 0) AS bersama,
           DATE_FORMAT(m.made_at, '%Y-%m-%d %H:%i:%s') AS made_at,
           EXISTS (SELECT 1 FROM mysql.global_priv g
                    WHERE g.User = m.db_user COLLATE utf8mb4_bin
                      AND g.Host = m.db_host COLLATE utf8mb4_bin) AS ada
      FROM desk_account_made m
      LEFT JOIN desk_account_tenant d ON d.db_user = m.db_user
     GROUP BY m.db_user, m.db_host, m.db_role, m.made_at
     ORDER BY m.db_role, m.db_user;
END;;

-- Makes the database account of a program: vUser (1 to 32 letters, digits, '.', '_' or '-',
-- a name no account of the server has, whatever its host) at vHost (the programs' network,
-- '192.168.10.%', or '%'), for role vRole ('desk', 'layar', 'kios' or 'laporan': never
-- 'kelola', made with desk_account.sql only), reaching the tenants of vZona ('' for every
-- tenant). It may EXECUTE its role's procedures and nothing else. One row: db_user, db_host,
-- db_role and sandi, the password the server drew, shown once: it is not kept anywhere else.
DROP PROCEDURE IF EXISTS kelola_akun_buat;;
CREATE PROCEDURE kelola_akun_buat(
    IN vUser MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN vHost MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN vRole MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN vZona MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)
    MODIFIES SQL DATA
    SQL SECURITY DEFINER
BEGIN
    DECLARE v_ids VARCHAR(2000) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
    DECLARE v_rest VARCHAR(1000);
    DECLARE v_account TEXT;
    DECLARE v_sandi VARCHAR(24) DEFAULT kelola_sandi_baru();
    DECLARE v_made BOOL DEFAULT FALSE;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        ROLLBACK;
        IF v_made THEN
            EXECUTE IMMEDIATE CONCAT('DROP USER IF EXISTS ', v_account);
        END IF;
        RESIGNAL;
    END;

    IF NOT kelola_pola(vUser, '^[A-Za-z0-9_.-]{1,32}$') THEN
        CALL kelola_tolak('Nama akun: 1 sampai 32 huruf, angka, titik, _ atau -, tanpa spasi.');
    END IF;
    IF NOT kelola_pola(vHost, '^[A-Za-z0-9_.%:-]{1,60}$') THEN
        CALL kelola_tolak('Alamat komputer: nama atau alamat IP, boleh dengan % (192.168.10.%).');
    END IF;
    IF vRole NOT IN ('desk', 'layar', 'kios', 'laporan') THEN
        CALL kelola_tolak('Peran akun harus desk, layar, kios atau laporan.');
    END IF;
    IF EXISTS (SELECT 1 FROM mysql.global_priv
                WHERE User = CAST(vUser AS CHAR CHARACTER SET utf8mb4) COLLATE utf8mb4_bin)
       OR EXISTS (SELECT 1 FROM desk_account_made
                   WHERE db_user = CAST(vUser AS CHAR CHARACTER SET utf8mb4) COLLATE utf8mb4_bin) THEN
        CALL kelola_tolak(CONCAT('Nama akun ', vUser, ' sudah dipakai di server basis data.'));
    END IF;
    CALL kelola_zona_periksa(vZona, v_ids);

    SET v_account = CONCAT(QUOTE(vUser), '@', QUOTE(vHost));
    EXECUTE IMMEDIATE CONCAT('CREATE USER ', v_account, ' IDENTIFIED BY ', QUOTE(v_sandi));
    SET v_made = TRUE;
    SET v_rest = desk_role_procedures(vRole);
    WHILE v_rest <> '' DO
        EXECUTE IMMEDIATE CONCAT('GRANT EXECUTE ON PROCEDURE `', REPLACE(DATABASE(), '`', '``'),
                                 '`.', SUBSTRING_INDEX(v_rest, ',', 1), ' TO ', v_account);
        SET v_rest = IF(LOCATE(',', v_rest) > 0, SUBSTRING(v_rest, LOCATE(',', v_rest) + 1), '');
    END WHILE;
    START TRANSACTION;
    INSERT INTO desk_account_made (db_user, db_host, db_role) VALUES (vUser, vHost, vRole);
    CALL kelola_zona_tulis(vUser, v_ids);
    CALL kelola_catat('akun_buat', CONCAT(vUser, '@', vHost),
                      CONCAT('peran ', vRole, '; layanan ', IF(v_ids = '', 'semua', v_ids)));
    COMMIT;
    SELECT vUser AS db_user, vHost AS db_host, vRole AS db_role, v_sandi AS sandi;
END;;

-- Changes the tenants a program account made here reaches ('' for every tenant).
DROP PROCEDURE IF EXISTS kelola_akun_zona;;
CREATE PROCEDURE kelola_akun_zona(
    IN vUser MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    IN vZona MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)
    MODIFIES SQL DATA
    SQL SECURITY DEFINER
BEGIN
    DECLARE v_host VARCHAR(60) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin;
    DECLARE v_ids VARCHAR(2000) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        ROLLBACK;
        RESIGNAL;
    END;

    CALL kelola_akun_cari(vUser, v_host);
    CALL kelola_zona_periksa(vZona, v_ids);
    START TRANSACTION;
    CALL kelola_zona_tulis(vUser, v_ids);
    CALL kelola_catat('akun_zona', CONCAT(vUser, '@', v_host),
                      CONCAT('layanan ', IF(v_ids = '', 'semua', v_ids)));
    COMMIT;
END;;

-- Draws a new password for a program account made here. One row: db_user, db_host, sandi.
DROP PROCEDURE IF EXISTS kelola_akun_sandi;;
CREATE PROCEDURE kelola_akun_sandi(
    IN vUser MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)
    MODIFIES SQL DATA
    SQL SECURITY DEFINER
BEGIN
    DECLARE v_host VARCHAR(60) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin;
    DECLARE v_sandi VARCHAR(24) DEFAULT kelola_sandi_baru();

    CALL kelola_akun_cari(vUser, v_host);
    IF NOT EXISTS (SELECT 1 FROM mysql.global_priv
                    WHERE User = CAST(vUser AS CHAR CHARACTER SET utf8mb4) COLLATE utf8mb4_bin
                      AND Host = v_host) THEN
        CALL kelola_tolak(CONCAT('Akun ', vUser, ' sudah tidak ada di server basis data.'));
    END IF;
    EXECUTE IMMEDIATE CONCAT('ALTER USER ', QUOTE(vUser), '@', QUOTE(v_host),
                             ' IDENTIFIED BY ', QUOTE(v_sandi));
    CALL kelola_catat('akun_sandi', CONCAT(vUser, '@', v_host), '');
    SELECT vUser AS db_user, v_host AS db_host, v_sandi AS sandi;
END;;

-- Removes a program account made here: the account first (what fails there changes
-- nothing), then its listing.
DROP PROCEDURE IF EXISTS kelola_akun_hapus;;
CREATE PROCEDURE kelola_akun_hapus(
    IN vUser MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)
    MODIFIES SQL DATA
    SQL SECURITY DEFINER
BEGIN
    DECLARE v_host VARCHAR(60) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        ROLLBACK;
        RESIGNAL;
    END;

    CALL kelola_akun_cari(vUser, v_host);
    EXECUTE IMMEDIATE CONCAT('DROP USER IF EXISTS ', QUOTE(vUser), '@', QUOTE(v_host));
    START TRANSACTION;
    DELETE FROM desk_account_tenant WHERE db_user = vUser;
    DELETE FROM desk_account_made WHERE db_user = vUser;
    CALL kelola_catat('akun_hapus', CONCAT(vUser, '@', v_host), '');
    COMMIT;
END;;

-- The history, newest first, at most the latest 1000 changes: rw_waktu
-- ('YYYY-MM-DD hh:mm:ss'), rw_oleh (the account and host that made it), rw_aksi, rw_sasaran
-- and rw_rincian.
DROP PROCEDURE IF EXISTS kelola_riwayat_daftar;;
CREATE PROCEDURE kelola_riwayat_daftar()
    READS SQL DATA
    SQL SECURITY DEFINER
BEGIN
    SELECT DATE_FORMAT(rw_waktu, '%Y-%m-%d %H:%i:%s') AS rw_waktu, rw_oleh, rw_aksi, rw_sasaran,
           rw_rincian
      FROM kelola_riwayat
     ORDER BY rw_id DESC
     LIMIT 1000;
END;;

-- Dropping the procedures above dropped the rights granted on them: the accounts made here
-- get their role's rights back (desk_account.sql does the same for the accounts it made).
BEGIN NOT ATOMIC
    DECLARE v_done BOOL DEFAULT FALSE;
    DECLARE v_user VARCHAR(32) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin;
    DECLARE v_host VARCHAR(60) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin;
    DECLARE v_rest VARCHAR(1000);
    DECLARE accounts CURSOR FOR
        SELECT m.db_user, m.db_host, desk_role_procedures(m.db_role)
          FROM desk_account_made m
         WHERE EXISTS (SELECT 1 FROM mysql.global_priv g
                        WHERE g.User = m.db_user COLLATE utf8mb4_bin
                          AND g.Host = m.db_host COLLATE utf8mb4_bin);
    DECLARE CONTINUE HANDLER FOR NOT FOUND SET v_done = TRUE;
    OPEN accounts;
    regrant: LOOP
        FETCH accounts INTO v_user, v_host, v_rest;
        IF v_done THEN
            LEAVE regrant;
        END IF;
        WHILE v_rest <> '' DO
            EXECUTE IMMEDIATE CONCAT('GRANT EXECUTE ON PROCEDURE `', REPLACE(DATABASE(), '`', '``'),
                                     '`.', SUBSTRING_INDEX(v_rest, ',', 1), ' TO ',
                                     QUOTE(v_user), '@', QUOTE(v_host));
            SET v_rest = IF(LOCATE(',', v_rest) > 0, SUBSTRING(v_rest, LOCATE(',', v_rest) + 1), '');
        END WHILE;
    END LOOP;
    CLOSE accounts;
END;;

-- ---------------------------------------------------------------------------------------
-- Last, once the procedures above exist: the recount.
-- ---------------------------------------------------------------------------------------

-- Recounts every queue of today and later, so that antrian_hari is right after an upgrade,
-- a TRUNCATE or a load that bypassed the triggers.
BEGIN NOT ATOMIC
    DECLARE v_done BOOL DEFAULT FALSE;
    DECLARE v_tenant VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
    DECLARE v_day DATE;
    DECLARE queues CURSOR FOR
        SELECT tenant_id, ar_tanggal FROM antrian WHERE ar_tanggal >= CURDATE()
        UNION
        SELECT tenant_id, ar_tanggal FROM antrian_hari WHERE ar_tanggal >= CURDATE();
    DECLARE CONTINUE HANDLER FOR NOT FOUND SET v_done = TRUE;
    OPEN queues;
    recount: LOOP
        FETCH queues INTO v_tenant, v_day;
        IF v_done THEN
            LEAVE recount;
        END IF;
        CALL antrian_hari_refresh(v_tenant, v_day);
    END LOOP;
    CLOSE queues;
END;;

DELIMITER ;
