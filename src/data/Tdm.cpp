#include "data/Tdm.h"

#include "platform/Paths.h"

Tdm::Tdm() {
    fd.setParam(QStringLiteral("Port"), QStringLiteral("3030"));
    fd.setParam(QStringLiteral("Server"), QString::fromLatin1(kDefaultHost));
    fd.setDriverName(QStringLiteral("MySQL"));
    link1.setVendorLib(Paths::installFolder() + QStringLiteral("/lib/libmariadb.so.3"));
}
