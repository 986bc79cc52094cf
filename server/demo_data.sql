-- SPDX-License-Identifier: GPL-3.0-or-later
-- Demo tenants, counter accounts, four weeks of history for the office report and a queue in
-- progress for today. Re-runnable: it first
-- deletes the rows it creates (its two tenants, their accounts, tickets and calls).
-- The passwords are listed in server/README.md.

START TRANSACTION;

DELETE FROM antrian_panggil WHERE tenant_id IN ('DUKCAPIL', 'SAMSAT');
DELETE FROM antrian WHERE tenant_id IN ('DUKCAPIL', 'SAMSAT');
DELETE FROM user_account
 WHERE tenant_id IN ('DUKCAPIL', 'SAMSAT')
    OR user_name IN ('budi', 'siti', 'andi', 'dewi', 'rina');
DELETE FROM tenant WHERE tenant_id IN ('DUKCAPIL', 'SAMSAT');

INSERT INTO tenant (tenant_id, tenant_nama, tenant_singkat, tenant_urusan, tenant_huruf) VALUES
    ('DUKCAPIL', 'Dinas Kependudukan dan Pencatatan Sipil', 'DUKCAPIL',
     'KTP-el, Kartu Keluarga, Akta Kelahiran', 'A'),
    ('SAMSAT', 'Kantor Bersama Samsat', 'SAMSAT', '', 'B');
-- DUKCAPIL publishes a waiting standard of 15 minutes; SAMSAT has none set yet.
UPDATE tenant SET tenant_standar_menit = 15 WHERE tenant_id = 'DUKCAPIL';

INSERT INTO user_account
    (user_name, user_password, user_fullname, user_level, user_active, tenant_id, user_loket)
VALUES
    ('budi', 'Budi-Loket1', 'Budi Santoso', 'admin_loket', 1, 'DUKCAPIL', '1'),
    ('siti', 'Siti-Loket2', 'Siti Rahmawati', 'admin_loket', 1, 'DUKCAPIL', '2'),
    ('andi', 'Andi-Loket3', 'Andi Pratama', 'admin_loket', 1, 'DUKCAPIL', '3'),
    ('dewi', 'Dewi-Samsat1', 'Dewi Lestari', 'admin_loket', 1, 'SAMSAT', '1'),
    ('rina', 'Rina-Cuti04', 'Rina Marlina', 'admin_loket', 0, 'DUKCAPIL', '4');

-- The last four weeks, Monday to Friday: DUKCAPIL 140 tickets a day at three counters, SAMSAT
-- 60 at one, most of them in the morning (the n-th of N tickets comes (n/N)^1.7 of the way
-- through the day from 07:30 to 15:30). Each ticket's wait and counter come from a hash of the
-- ticket, so the history is the same on every run: waits of up to about 25 minutes, longer
-- in the peak; about one ticket in 40 never called, one in 25 recalled two minutes after
-- its first call.
INSERT INTO antrian (tenant_id, ar_tanggal, ar_nomorurut, ar_status, ar_loket, created_at, called_at)
SELECT h.tenant_id, h.day, h.n,
       IF(h.hash % 40 = 0, 'waiting', 'called'),
       IF(h.hash % 40 = 0, NULL, IF(h.tenant_id = 'DUKCAPIL', 1 + h.hash % 3, 1)),
       h.taken,
       IF(h.hash % 40 = 0, NULL,
          h.taken + INTERVAL (60 + h.hash % 900 + IF(HOUR(h.taken) < 10, h.hash % 700, 0)) SECOND
                  + INTERVAL IF(h.hash % 25 = 1, 120, 0) SECOND)
  FROM (SELECT t.tenant_id, t.tickets, d.day, q.seq AS n,
               TIMESTAMP(d.day, '07:30:00')
                   + INTERVAL FLOOR(POW(q.seq / t.tickets, 1.7) * 8 * 3600) SECOND AS taken,
               CRC32(CONCAT(t.tenant_id, d.day, q.seq)) AS hash
          FROM (SELECT 'DUKCAPIL' AS tenant_id, 140 AS tickets UNION ALL SELECT 'SAMSAT', 60) t
          JOIN (SELECT CURDATE() - INTERVAL seq DAY AS day FROM seq_1_to_28) d
            ON WEEKDAY(d.day) < 5
          JOIN seq_1_to_140 q ON q.seq <= t.tickets) h;

-- Their calls: the first one, and the recall two minutes later where there was one.
INSERT INTO antrian_panggil (ar_id, ar_loket, tenant_id, ap_recall, called_at)
SELECT a.ar_id, a.ar_loket, a.tenant_id, r.recall,
       a.called_at - INTERVAL IF(CRC32(CONCAT(a.tenant_id, a.ar_tanggal, a.ar_nomorurut)) % 25 = 1
                                 AND r.recall = 0, 120, 0) SECOND
  FROM antrian a
  JOIN (SELECT 0 AS recall UNION ALL SELECT 1) r
    ON r.recall = 0 OR CRC32(CONCAT(a.tenant_id, a.ar_tanggal, a.ar_nomorurut)) % 25 = 1
 WHERE a.tenant_id IN ('DUKCAPIL', 'SAMSAT') AND a.ar_tanggal < CURDATE()
   AND a.ar_status = 'called'
 ORDER BY a.called_at, r.recall;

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
 WHERE tenant_id IN ('DUKCAPIL', 'SAMSAT') AND ar_status = 'called' AND ar_tanggal = CURDATE()
 ORDER BY called_at;

COMMIT;
