-- SPDX-License-Identifier: GPL-3.0-or-later
-- Queue service tables. Re-runnable: every statement leaves existing tables and rows alone.
-- Plain InnoDB with a primary key on every table, so the schema also runs on a Galera cluster.

CREATE TABLE IF NOT EXISTS tenant (
    tenant_id     VARCHAR(20)  NOT NULL,
    tenant_nama   VARCHAR(150) NOT NULL DEFAULT '',
    tenant_urusan VARCHAR(255) NOT NULL DEFAULT '',
    tenant_huruf  VARCHAR(3)   NOT NULL DEFAULT '',
    tenant_standar_menit SMALLINT UNSIGNED NULL DEFAULT NULL,
    tenant_aktif  TINYINT      NOT NULL DEFAULT 1,
    tenant_singkat VARCHAR(16) NOT NULL DEFAULT '',
    PRIMARY KEY (tenant_id)
) ENGINE = InnoDB DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_unicode_ci;
-- The letter printed and shown before a tenant's ticket numbers ("A 123"); empty for none.
-- Added to a tenant table made by an earlier version.
ALTER TABLE tenant ADD COLUMN IF NOT EXISTS tenant_huruf VARCHAR(3) NOT NULL DEFAULT '' AFTER tenant_urusan;
-- The tenant's waiting standard: the minutes within which its visitors should be called, as
-- the office publishes it. NULL until an administrator sets one: the report then says that it
-- is not set instead of assuming one. Added to a tenant table made by an earlier version.
ALTER TABLE tenant ADD COLUMN IF NOT EXISTS tenant_standar_menit SMALLINT UNSIGNED NULL DEFAULT NULL AFTER tenant_huruf;
-- 0 while the tenant is out of service: the kiosks and displays leave it out and no ticket is
-- taken for it; its history stays. Added to a tenant table made by an earlier version.
ALTER TABLE tenant ADD COLUMN IF NOT EXISTS tenant_aktif TINYINT NOT NULL DEFAULT 1 AFTER tenant_standar_menit;
-- The tenant's short name for screens where its full name does not fit ("DUKCAPIL", "SAMSAT");
-- empty until an administrator sets one: the screens then use the tenant id. Added to a tenant
-- table made by an earlier version.
ALTER TABLE tenant ADD COLUMN IF NOT EXISTS tenant_singkat VARCHAR(16) NOT NULL DEFAULT '' AFTER tenant_aktif;

-- Counter staff. Login names compare case-insensitively; passwords compare byte for byte,
-- trailing spaces included (nopad_bin), and stay retrievable for user_cek_sandi.
CREATE TABLE IF NOT EXISTS user_account (
    user_id       INT UNSIGNED NOT NULL AUTO_INCREMENT,
    user_name     VARCHAR(50)  NOT NULL,
    user_password VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL,
    user_fullname VARCHAR(150) NOT NULL DEFAULT '',
    user_level    VARCHAR(30)  NOT NULL DEFAULT 'admin_loket',
    user_active   TINYINT      NOT NULL DEFAULT 1,
    tenant_id     VARCHAR(20)  NULL,
    user_loket    VARCHAR(10)  NOT NULL DEFAULT '',
    PRIMARY KEY (user_id),
    UNIQUE KEY uq_user_name (user_name),
    KEY ix_user_tenant (tenant_id)
) ENGINE = InnoDB DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_unicode_ci;

-- One row per ticket. Numbers restart at 1 every service day (ar_tanggal).
-- ar_status is 'waiting' until a counter calls the ticket, then 'called'; ar_loket and
-- called_at hold the latest call (a recall moves them).
CREATE TABLE IF NOT EXISTS antrian (
    ar_id        BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
    tenant_id    VARCHAR(20)     NOT NULL,
    ar_tanggal   DATE            NOT NULL,
    ar_nomorurut INT UNSIGNED    NOT NULL,
    ar_status    ENUM ('waiting', 'called') NOT NULL DEFAULT 'waiting',
    ar_loket     VARCHAR(10)     NULL,
    created_at   DATETIME        NOT NULL DEFAULT CURRENT_TIMESTAMP,
    called_at    DATETIME(6)     NULL,
    PRIMARY KEY (ar_id),
    UNIQUE KEY uq_antrian_nomor (tenant_id, ar_tanggal, ar_nomorurut),
    -- Waiting count and lowest waiting ticket (InnoDB appends ar_id: covering).
    KEY ix_antrian_status_nomor (tenant_id, ar_tanggal, ar_status, ar_nomorurut),
    -- Called list and ticket called last, newest first by a backward scan (covering).
    KEY ix_antrian_status_called (tenant_id, ar_tanggal, ar_status, called_at, ar_nomorurut),
    -- The report's tickets of a period, by tenant and day (covering, with ar_id).
    KEY ix_antrian_laporan (tenant_id, ar_tanggal, created_at)
) ENGINE = InnoDB DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_unicode_ci;
-- Added to a ticket table made by an earlier version.
ALTER TABLE antrian ADD INDEX IF NOT EXISTS ix_antrian_laporan (tenant_id, ar_tanggal, created_at);

-- Every call and recall, as made.
CREATE TABLE IF NOT EXISTS antrian_panggil (
    ap_id     BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
    ar_id     BIGINT UNSIGNED NOT NULL,
    ar_loket  VARCHAR(10)     NOT NULL,
    tenant_id VARCHAR(20)     NOT NULL,
    ap_recall TINYINT         NOT NULL DEFAULT 0,
    called_at DATETIME(6)     NOT NULL,
    PRIMARY KEY (ap_id),
    KEY ix_panggil_entry (ar_id),
    KEY ix_panggil_tenant (tenant_id, called_at),
    -- The report's first call, its counter and the number of calls of a ticket, in call order
    -- (covering).
    KEY ix_panggil_laporan (ar_id, called_at, ar_loket)
) ENGINE = InnoDB DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_unicode_ci;
-- Added to a call table made by an earlier version.
ALTER TABLE antrian_panggil ADD INDEX IF NOT EXISTS ix_panggil_laporan (ar_id, called_at, ar_loket);

-- Each tenant's queue of the day as the desks show it, kept by the triggers on antrian
-- (procedures.sql) for today and later days. Every desk polls it every few seconds, one
-- connection a poll: reading one row by its key keeps a poll cheap, however many tickets
-- the day holds.
CREATE TABLE IF NOT EXISTS antrian_hari (
    tenant_id      VARCHAR(20)     NOT NULL,
    ar_tanggal     DATE            NOT NULL,
    sisa_antrian   INT UNSIGNED    NOT NULL DEFAULT 0,  -- tickets waiting
    siap_id        BIGINT UNSIGNED NULL,                -- the lowest waiting ticket
    siap_nomor     INT UNSIGNED    NULL,
    terakhir_nomor INT UNSIGNED    NULL,                -- the ticket of the latest call
    PRIMARY KEY (tenant_id, ar_tanggal)
) ENGINE = InnoDB DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_unicode_ci;

-- The tenants each database account of the desks, displays and kiosks may reach
-- (desk_account.sql writes it). An account reaches a tenant only when it is listed here with
-- that tenant, or with '' (an account shared by every tenant of the office); an account not
-- listed reaches nothing. db_user is the MariaDB user name (without host), compared exactly
-- as the server compares user names.
CREATE TABLE IF NOT EXISTS desk_account_tenant (
    db_user   VARCHAR(128) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL,
    tenant_id VARCHAR(20)  NOT NULL,
    PRIMARY KEY (db_user, tenant_id)
) ENGINE = InnoDB DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_unicode_ci;
-- An earlier version keyed it on db_user alone (one tenant an account, none listed for a
-- shared one). Rebuilding the same key again is harmless, so this stays re-runnable.
ALTER TABLE desk_account_tenant DROP PRIMARY KEY, ADD PRIMARY KEY (db_user, tenant_id);

-- The program accounts the administration procedures made (kelola_akun_*): they change and
-- remove these accounts only, never one made by hand or by desk_account.sql. One row a
-- MariaDB account; a user name is made once, whatever the host, since desk_account_tenant
-- lists zones by user name.
CREATE TABLE IF NOT EXISTS desk_account_made (
    db_user   VARCHAR(32)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL,
    db_host   VARCHAR(60)  CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL,
    db_role   VARCHAR(10)  NOT NULL,
    made_at   DATETIME     NOT NULL DEFAULT CURRENT_TIMESTAMP,
    PRIMARY KEY (db_user),
    UNIQUE KEY uq_account_made (db_user, db_host)
) ENGINE = InnoDB DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_unicode_ci;

-- Every change made through the administration procedures: when, by whom (USER(), the
-- account and the host it came from), what and to what. Passwords are never written here.
CREATE TABLE IF NOT EXISTS kelola_riwayat (
    rw_id      BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
    rw_waktu   DATETIME        NOT NULL DEFAULT CURRENT_TIMESTAMP,
    rw_oleh    VARCHAR(300)    NOT NULL,
    rw_aksi    VARCHAR(40)     NOT NULL,
    rw_sasaran VARCHAR(200)    NOT NULL,
    rw_rincian VARCHAR(1000)   NOT NULL DEFAULT '',
    PRIMARY KEY (rw_id),
    KEY ix_riwayat_waktu (rw_waktu)
) ENGINE = InnoDB DEFAULT CHARSET = utf8mb4 COLLATE = utf8mb4_unicode_ci;
