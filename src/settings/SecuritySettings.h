// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The transport security of the office, set by its administrator in a file of its own that
// the programs read and never write: security/security.ini beside the program (from the
// Debian package, /etc/adminloket-security/security.ini). Its [connections] keys tls, tls_ca
// and tls_fingerprint win over the operators' configuration, whose copies of them are then
// ignored: an operator may point a desk at another server, but not make it trust one.
//
// The file, its folder and the CA file it names are trusted only when root or the user
// running the program owns them and neither their group nor others may write them; otherwise
// they are refused with the reason, and so is a file that cannot be read.
namespace SecuritySettings {

struct Tls {
    QString mode;         // tls: off, prefer, require (empty: prefer)
    QString ca;           // tls_ca: a PEM file of certificate authorities
    QString fingerprint;  // tls_fingerprint: the server certificate's pinned fingerprint
};

struct Result {
    enum class State { Absent, Read, Refused };
    State state = State::Absent;
    Tls tls;
    QString reason;  // for Refused: the file and why, ready for a message
};

// Install folder + "/security/security.ini".
QString file();

// Reads file(), or the given path.
Result read();
Result read(const QString& path);

// Why a file (and its folder) may not be trusted, empty when it may: not a plain file, or
// owned by another user than root or this process's, or writable by its group or others.
QString distrust(const QString& path);
// The same for a folder, and the folder it is in.
QString distrustFolder(const QString& path);

}  // namespace SecuritySettings
