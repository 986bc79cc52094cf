-- SPDX-License-Identifier: GPL-3.0-or-later
-- An office's own queue service, written from the desk's procedure interface alone: the six
-- procedures the desk calls, with the parameter names it binds, answering the columns the desk
-- reads and nothing more. Its tables and column types are its own. admloket_call_new answers
-- as the table `jawaban_panggil` says: a row count of its own ('jumlah') or no result ('kosong').
-- Loaded by root into the database `kantor_mandiri` of the test server.

DROP DATABASE IF EXISTS kantor_mandiri;
CREATE DATABASE kantor_mandiri CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
USE kantor_mandiri;

CREATE TABLE layanan (
    kode VARCHAR(20) PRIMARY KEY,
    nama VARCHAR(100) NOT NULL,
    urusan VARCHAR(100) NULL
);

CREATE TABLE petugas (
    login VARCHAR(50) PRIMARY KEY,
    sandi VARCHAR(100) NOT NULL,
    nama_lengkap VARCHAR(100) NOT NULL,
    peran VARCHAR(20) NOT NULL,
    aktif TINYINT NOT NULL,
    layanan VARCHAR(20) NOT NULL,
    loket SMALLINT NOT NULL
);

CREATE TABLE tiket (
    nomor_tiket INT AUTO_INCREMENT PRIMARY KEY,
    layanan VARCHAR(20) NOT NULL,
    urut VARCHAR(10) NOT NULL,
    diambil DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
    loket SMALLINT NULL,
    dipanggil DATETIME NULL
);

CREATE TABLE panggilan (
    id INT AUTO_INCREMENT PRIMARY KEY,
    nomor_tiket INT NOT NULL,
    loket SMALLINT NOT NULL,
    waktu DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP
);

CREATE TABLE jawaban_panggil (bentuk VARCHAR(10) NOT NULL);
INSERT INTO jawaban_panggil VALUES ('jumlah');

DELIMITER //

CREATE PROCEDURE login_cek(IN vLevel VARCHAR(20), IN vUser VARCHAR(50), IN vPass VARCHAR(100))
BEGIN
    SELECT p.nama_lengkap AS user_fullname, l.kode AS tenant_id, l.nama AS tenant_nama,
           l.urusan AS tenant_urusan, p.loket AS user_loket, p.login AS user_name
    FROM petugas p JOIN layanan l ON l.kode = p.layanan
    WHERE p.login = vUser AND p.sandi = vPass AND p.peran = vLevel AND p.aktif = 1;
END //

CREATE PROCEDURE admloket_notyetcalled_cek(IN vTenant VARCHAR(20))
BEGIN
    DECLARE menunggu INT;
    SELECT COUNT(*) INTO menunggu FROM tiket WHERE layanan = vTenant AND dipanggil IS NULL;
    SELECT menunggu AS sisa_antrian, t.nomor_tiket AS ar_id, t.urut AS ar_nomorurut,
           COALESCE((SELECT d.urut FROM tiket d WHERE d.layanan = vTenant
                     AND d.dipanggil IS NOT NULL ORDER BY d.dipanggil DESC, d.nomor_tiket DESC
                     LIMIT 1), '-') AS terakhir_dipanggil,
           t.urut AS siap_dipanggil
    FROM tiket t
    WHERE t.layanan = vTenant AND t.dipanggil IS NULL AND menunggu > 0
    ORDER BY t.nomor_tiket LIMIT 1;
END //

CREATE PROCEDURE admloket_call_new(IN vID VARCHAR(20), IN vLoket VARCHAR(10))
BEGIN
    IF NOT EXISTS (SELECT 1 FROM tiket WHERE nomor_tiket = vID) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Tiket tidak ditemukan';
    END IF;
    UPDATE tiket SET loket = vLoket, dipanggil = NOW() WHERE nomor_tiket = vID;
    INSERT INTO panggilan (nomor_tiket, loket) VALUES (vID, vLoket);
    IF (SELECT bentuk FROM jawaban_panggil) = 'jumlah' THEN
        SELECT COUNT(*) AS jumlah FROM panggilan WHERE nomor_tiket = vID;
    END IF;
END //

CREATE PROCEDURE antrian_called(IN var_tenant VARCHAR(20))
BEGIN
    SELECT nomor_tiket AS ar_id, urut AS ar_nomorurut, DATE_FORMAT(dipanggil, '%H:%i') AS called_at
    FROM tiket WHERE layanan = var_tenant AND dipanggil IS NOT NULL
    ORDER BY dipanggil DESC, nomor_tiket DESC;
END //

CREATE PROCEDURE user_cek_sandi(IN var_nip VARCHAR(50))
BEGIN
    SELECT sandi AS sandi_sekarang FROM petugas WHERE login = var_nip;
END //

CREATE PROCEDURE user_ubah_sandi(IN var_user VARCHAR(50), IN var_sandi VARCHAR(100))
BEGIN
    UPDATE petugas SET sandi = var_sandi WHERE login = var_user;
END //

DELIMITER ;

DROP USER IF EXISTS 'loket_mandiri'@'%';
CREATE USER 'loket_mandiri'@'%' IDENTIFIED BY 'mandiri-test-password';
GRANT EXECUTE ON kantor_mandiri.* TO 'loket_mandiri'@'%';
