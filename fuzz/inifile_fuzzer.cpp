// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the configuration reader and writer (settings/IniFile).
//
// An input is a small header followed by the file:
//   byte 0      bits 0-2: the section, bits 3-5: the key (from the lists below),
//               bit 6: write a value (otherwise only read)
//   bytes 1-2   the value's length n, little endian, modulo 4096
//   n bytes     the value, as UTF-8 (invalid bytes become replacement characters)
//   the rest    the configuration file, byte for byte
// Shorter inputs are the file alone, read only.
//
// Every section and key of the lists is read from the file and never longer than the cap.
// When a value is written, the file is checked afterwards: a fresh reader gets the value
// back, the byte-order mark is kept, a file with one kind of line ending keeps it, and every
// line other than the written one (and the section header it may need) is still there in
// its order. The value is checked only when the desk could write it: one line, no blanks at
// either end, at most IniFile::kMaxValueLength characters. A broken rule aborts.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "settings/IniFile.h"

namespace {

const char* const kSections[8] = {"connections", "queue", "Connections", "backup",
                                  "QUEUE",       "x-y",   "a",           "connections2"};
const char* const kKeys[8] = {"server",   "port",     "user",   "password",
                              "database", "interval", "SERVER", "Port"};

const QByteArray kBom("\xEF\xBB\xBF");

[[noreturn]] void broken(const char* rule) {
    std::fprintf(stderr, "IniFile rule broken: %s\n", rule);
    std::abort();
}

void require(bool holds, const char* rule) {
    if (!holds) {
        broken(rule);
    }
}

QString scratchFile() {
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/inifile-fuzz-XXXXXX"));
    if (!dir.isValid()) {
        broken("a scratch folder can be made");
    }
    return dir.filePath(QStringLiteral("configuration.ini"));
}

void store(const QString& path, const QByteArray& data) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size()) {
        broken("the scratch file can be written");
    }
}

QByteArray load(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        broken("the written file can be read");
    }
    return f.readAll();
}

// The file's lines without their endings: split at LF, carriage returns at the end dropped
// (whether a last CR belongs to the line or to its ending is not the writer's to keep).
QList<QByteArray> linesOf(QByteArray data) {
    if (data.startsWith(kBom)) {
        data.remove(0, kBom.size());
    }
    QList<QByteArray> lines = data.split('\n');
    if (data.isEmpty() || data.endsWith('\n')) {
        lines.removeLast();
    }
    for (QByteArray& line : lines) {
        while (line.endsWith('\r')) {
            line.chop(1);
        }
    }
    return lines;
}

// A file ends its lines with LF only, with CR LF only, or otherwise (none, mixed, or a CR
// of its own somewhere).
enum class Endings { Lf, CrLf, Other };

Endings endingsOf(const QByteArray& data) {
    const qsizetype lf = data.count('\n');
    const qsizetype cr = data.count('\r');
    if (lf > 0 && cr == 0) {
        return Endings::Lf;
    }
    if (lf > 0 && cr == lf && data.count("\r\n") == lf) {
        return Endings::CrLf;
    }
    return Endings::Other;
}

bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// A value the desk could write and read back unchanged.
bool isPlainValue(const QString& value) {
    if (value.size() > IniFile::kMaxValueLength || value.contains(QLatin1Char('\n')) ||
        value.contains(QLatin1Char('\r'))) {
        return false;
    }
    return value.isEmpty() || (!isBlank(value.front()) && !isBlank(value.back()));
}

bool equalWithout(QList<QByteArray> lines, qsizetype index, const QList<QByteArray>& expected) {
    lines.removeAt(index);
    return lines == expected;
}

// The lines after the write are the lines before it with the key line replaced, inserted,
// or appended together with its section header (and a blank line before that).
void checkOtherLinesKept(const QList<QByteArray>& before, const QList<QByteArray>& after,
                         const QByteArray& keyLineEnd, const QByteArray& header) {
    const qsizetype added = after.size() - before.size();
    if (added == 0) {
        qsizetype changed = -1;
        for (qsizetype i = 0; i < after.size(); ++i) {
            if (after.at(i) != before.at(i)) {
                require(changed < 0, "a write changes one line in place");
                changed = i;
            }
        }
        require(changed < 0 || after.at(changed).endsWith(keyLineEnd),
                "the line changed in place is the key line");
        return;
    }
    if (added == 1) {
        for (qsizetype i = 0; i < after.size(); ++i) {
            if (after.at(i).endsWith(keyLineEnd) && equalWithout(after, i, before)) {
                return;
            }
        }
        broken("a key added to its section is the only new line");
    }
    require(added == 2 || added == 3, "a write adds at most three lines");
    require(after.at(after.size() - 2) == header && after.last().endsWith(keyLineEnd),
            "a new section goes at the end with its key");
    require(added == 2 || after.at(before.size()).isEmpty(),
            "the only other line a new section brings is a blank one");
    require(after.mid(0, before.size()) == before, "a new section keeps the lines before it");
}

void readAll(const QString& path) {
    IniFile ini(path);
    for (const char* section : kSections) {
        for (const char* key : kKeys) {
            const QString value = ini.readString(QLatin1String(section), QLatin1String(key));
            require(value.size() <= IniFile::kMaxValueLength, "a value read is capped");
        }
    }
}

void run(const uint8_t* data, size_t size) {
    const QString path = scratchFile();
    if (size < 3) {
        store(path, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
        readAll(path);
        return;
    }
    const uint8_t selector = data[0];
    const size_t valueLength = (data[1] | (data[2] << 8)) % 4096;
    const size_t valueEnd = 3 + std::min(valueLength, size - 3);
    const QByteArray valueBytes(reinterpret_cast<const char*>(data) + 3,
                                static_cast<qsizetype>(valueEnd - 3));
    const QByteArray file(reinterpret_cast<const char*>(data) + valueEnd,
                          static_cast<qsizetype>(size - valueEnd));
    const QString section = QLatin1String(kSections[selector & 7]);
    const QString key = QLatin1String(kKeys[(selector >> 3) & 7]);
    const bool write = (selector & 0x40) != 0;

    store(path, file);
    readAll(path);
    if (!write) {
        return;
    }
    const QString value = QString::fromUtf8(valueBytes);
    IniFile(path).writeString(section, key, value);
    const QByteArray after = load(path);
    readAll(path);
    if (!isPlainValue(value)) {
        return;
    }
    require(IniFile(path).readString(section, key) == value, "a fresh reader gets the value back");
    require(after.startsWith(kBom) == file.startsWith(kBom), "the byte-order mark is kept");
    const Endings endings = endingsOf(file);
    if (endings != Endings::Other) {
        require(endingsOf(after) == endings, "a file keeps its kind of line ending");
    }
    checkOtherLinesKept(linesOf(file), linesOf(after), '=' + value.toUtf8(),
                        '[' + section.toUtf8() + ']');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        run(data, size);
    } catch (const std::exception& e) {
        // The scratch folder is always writable: a write must not fail.
        std::fprintf(stderr, "IniFile threw: %s\n", e.what());
        std::abort();
    }
    return 0;
}
