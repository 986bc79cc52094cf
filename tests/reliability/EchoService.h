// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

class DeskFolder;
class TestServer;

// A stand-in for the queue service in a database of its own, for checking what reaches the
// procedures: login_cek, user_cek_sandi and user_ubah_sandi write every parameter they get,
// byte for byte, into a table, reachable only through an EXECUTE-only account of its own.
//
// login_cek answers one row for the account below and none otherwise; user_cek_sandi gives
// kCurrentPassword for any name; user_ubah_sandi stores nothing else.
class EchoService {
public:
    static constexpr const char* kUser = "echo-ok";
    static constexpr const char* kPassword = "Echo-Masuk-1";
    static constexpr const char* kCurrentPassword = "Echo-Lama-01";

    // One parameter as the procedure got it: its bytes in upper-case hex.
    struct Received {
        QString procedure;
        QString parameter;
        QString hex;
        bool operator==(const Received&) const = default;
    };

    // Creates (again) the database, its procedures and its account.
    explicit EchoService(TestServer& root);

    // Points the desk folder's configuration at the stand-in, on the shared test server or
    // on the server at `port` that `root` was given for.
    void configure(DeskFolder& folder, int port = 0) const;
    static QString account();
    static QString accountPassword();
    static QString database();

    // Everything received since the last clear, in order.
    QList<Received> received() const;
    void clear();

    // The entry for a parameter sent as the UTF-8 of `value`.
    static Received sent(const QString& procedure, const QString& parameter, const QString& value);

private:
    TestServer& m_root;
};

// For failure messages: one entry a line, long values cut short.
QString describe(const QList<EchoService::Received>& list);
