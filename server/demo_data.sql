-- SPDX-License-Identifier: GPL-3.0-or-later
-- Demo tenants, counter accounts and a queue in progress for today. Re-runnable: it first
-- deletes the rows it creates (its two tenants, their accounts, tickets and calls).
-- The passwords are listed in server/README.md.

START TRANSACTION;

DELETE FROM antrian_panggil WHERE tenant_id IN ('DUKCAPIL', 'SAMSAT');
DELETE FROM antrian WHERE tenant_id IN ('DUKCAPIL', 'SAMSAT');
DELETE FROM user_account
 WHERE tenant_id IN ('DUKCAPIL', 'SAMSAT')
    OR user_name IN ('budi', 'siti', 'andi', 'dewi', 'rina');
DELETE FROM tenant WHERE tenant_id IN ('DUKCAPIL', 'SAMSAT');

INSERT INTO tenant (tenant_id, tenant_nama, tenant_urusan, tenant_huruf) VALUES
    ('DUKCAPIL', 'Dinas Kependudukan dan Pencatatan Sipil', 'KTP-el, Kartu Keluarga, Akta Kelahiran', 'A'),
    ('SAMSAT', 'Kantor Bersama Samsat', '', 'B');

INSERT INTO user_account
    (user_name, user_password, user_fullname, user_level, user_active, tenant_id, user_loket)
VALUES
    ('budi', 'Budi-Loket1', 'Budi Santoso', 'admin_loket', 1, 'DUKCAPIL', '1'),
    ('siti', 'Siti-Loket2', 'Siti Rahmawati', 'admin_loket', 1, 'DUKCAPIL', '2'),
    ('andi', 'Andi-Loket3', 'Andi Pratama', 'admin_loket', 1, 'DUKCAPIL', '3'),
    ('dewi', 'Dewi-Samsat1', 'Dewi Lestari', 'admin_loket', 1, 'SAMSAT', '1'),
    ('rina', 'Rina-Cuti04', 'Rina Marlina', 'admin_loket', 0, 'DUKCAPIL', '4');

-- Today so far: the first tickets have been called (the latest call a few minutes ago),
-- the rest wait.
INSERT INTO antrian (tenant_id, ar_tanggal, ar_nomorurut, ar_status, ar_loket, created_at, called_at)
VALUES
    ('DUKCAPIL', CURDATE(), 1, 'called', '1', NOW() - INTERVAL 50 MINUTE, NOW(6) - INTERVAL 40 MINUTE),
    ('DUKCAPIL', CURDATE(), 2, 'called', '2', NOW() - INTERVAL 48 MINUTE, NOW(6) - INTERVAL 35 MINUTE),
    ('DUKCAPIL', CURDATE(), 3, 'called', '3', NOW() - INTERVAL 45 MINUTE, NOW(6) - INTERVAL 20 MINUTE),
    ('DUKCAPIL', CURDATE(), 4, 'called', '1', NOW() - INTERVAL 40 MINUTE, NOW(6) - INTERVAL 5 MINUTE),
    ('DUKCAPIL', CURDATE(), 5, 'waiting', NULL, NOW() - INTERVAL 30 MINUTE, NULL),
    ('DUKCAPIL', CURDATE(), 6, 'waiting', NULL, NOW() - INTERVAL 25 MINUTE, NULL),
    ('DUKCAPIL', CURDATE(), 7, 'waiting', NULL, NOW() - INTERVAL 12 MINUTE, NULL),
    ('DUKCAPIL', CURDATE(), 8, 'waiting', NULL, NOW() - INTERVAL 3 MINUTE, NULL),
    ('SAMSAT', CURDATE(), 1, 'called', '1', NOW() - INTERVAL 30 MINUTE, NOW(6) - INTERVAL 10 MINUTE),
    ('SAMSAT', CURDATE(), 2, 'waiting', NULL, NOW() - INTERVAL 20 MINUTE, NULL),
    ('SAMSAT', CURDATE(), 3, 'waiting', NULL, NOW() - INTERVAL 8 MINUTE, NULL);

INSERT INTO antrian_panggil (ar_id, ar_loket, tenant_id, ap_recall, called_at)
SELECT ar_id, ar_loket, tenant_id, 0, called_at
  FROM antrian
 WHERE tenant_id IN ('DUKCAPIL', 'SAMSAT') AND ar_status = 'called'
 ORDER BY called_at;

COMMIT;
