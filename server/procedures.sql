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
-- antrian_ambil on a duplicate ticket number (1062, another node issued it first). Up to 20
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
-- no other account could have taken the login: NULL, so that the session reaches nothing,
-- when it is proxied (@@proxy_user) or when an anonymous account could have accepted it (one
-- for any host, or one for localhost and a client on localhost). Reads mysql.global_priv:
-- load this file as an account that may (root does). Not granted to the clients: the
-- procedures call it with their definer's rights.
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
    IF @@proxy_user IS NOT NULL
       OR EXISTS (SELECT 1 FROM mysql.global_priv
                   WHERE User = '' AND (Host <> 'localhost' OR v_host = 'localhost')) THEN
        RETURN NULL;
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
-- each with tenant_id, tenant_nama, tenant_huruf (the letter of its numbers, '' for none) and
-- sisa_antrian (tickets waiting today, 0 when none): one key read of antrian_hari per tenant.
-- An id that names no tenant, or one the account may not reach, gives no row. Answers
-- kios_tenant and layar_tunggu; not granted to the clients.
DROP PROCEDURE IF EXISTS desk_zone_tenants;;
CREATE PROCEDURE desk_zone_tenants(
    IN pList VARCHAR(2000) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)
    READS SQL DATA
    SQL SECURITY DEFINER
BEGIN
    SELECT t.tenant_id, t.tenant_nama, t.tenant_huruf, COALESCE(h.sisa_antrian, 0) AS sisa_antrian
      FROM tenant t
      LEFT JOIN antrian_hari h ON h.tenant_id = t.tenant_id AND h.ar_tanggal = CURDATE()
     WHERE FIND_IN_SET(t.tenant_id, pList) > 0 AND desk_may_reach(t.tenant_id)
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
-- not reach is an unknown tenant.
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
            SELECT tenant_id INTO v_tenant FROM tenant WHERE tenant_id = vTenant FOR UPDATE;
            IF v_tenant IS NULL THEN
                SET v_msg = COALESCE(CONCAT('antrian_ambil: unknown tenant ''', LEFT(vTenant, 40), ''''),
                             'antrian_ambil: no tenant given');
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
            SET v_nomor = COALESCE(v_nomor, 0) + 1;
            SET @antrian_hari_by_caller = 1;
            INSERT INTO antrian (tenant_id, ar_tanggal, ar_nomorurut)
            VALUES (v_tenant, v_day, v_nomor);
            SET @antrian_hari_by_caller = NULL;
            SET v_id = LAST_INSERT_ID();
            CALL antrian_hari_refresh(v_tenant, v_day);
            -- The tickets waiting with this one, as the summary holds them while it is locked.
            SELECT sisa_antrian INTO v_waiting
              FROM antrian_hari
             WHERE tenant_id = v_tenant AND ar_tanggal = v_day;
            COMMIT;
            SET v_done = TRUE;
        END;
        IF v_done THEN
            LEAVE attempt;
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
