/*
 * Reads and writes the per-user settings through QSettings under the program's key, storing every
 * value as a string. loadAtStart reads five values, fills in defaults and writes all five back.
 * The other functions touch only the values they name. Each function opens a fresh QSettings and
 * syncs right after writing, so the next reader sees the change.
 */
#include "settings.h"

#include <QDir>
#include <QSettings>

namespace mizro::app {

namespace {

// A new QSettings on each call, always over the same organization and program name.
QSettings openKey()
{
    return QSettings(QStringLiteral("RUFA"), programName());
}

QString readString(QSettings &s, const QString &name)
{
    const QVariant v = s.value(name);
    // A missing value, or one that cannot become text, reads as an empty string, which loadAtStart
    // then treats as unset.
    return v.canConvert<QString>() ? v.toString() : QString();
}

} // namespace

QString programName()
{
    return QStringLiteral("MIZRO");
}

QString databaseFileName()
{
    return programName() + QStringLiteral(".GDB");
}

QString databaseName(const QString &server, const QString &directory)
{
    const QString local = directory + QDir::separator() + databaseFileName();
    // For example, server "host" and directory "C:\DATA" on Windows give "host:C:\DATA\MIZRO.GDB".
    // An empty server gives only the local path.
    return server.isEmpty() ? local : server + QLatin1Char(':') + local;
}

Settings Settings::loadAtStart(const QDate &today, const QString &currentDirectory)
{
    QSettings key = openKey();
    Settings s;
    s.yil = readString(key, QStringLiteral("YIL")).left(4);
    s.srv = readString(key, QStringLiteral("SRV"));
    s.yol = readString(key, QStringLiteral("YOL"));
    s.mensek = readString(key, QStringLiteral("MENSEK")).left(1);
    s.rnk = readString(key, QStringLiteral("RNK"));
    if (s.yil.isEmpty())
        s.yil = QString::number(today.year());
    if (s.yol.isEmpty())
        s.yol = QDir::toNativeSeparators(currentDirectory + QStringLiteral("/DATA"));
    if (s.mensek.isEmpty())
        s.mensek = QStringLiteral("1");
    // Even unchanged values are written, so the defaults are stored from the first run on.
    key.setValue(QStringLiteral("YIL"), s.yil);
    key.setValue(QStringLiteral("SRV"), s.srv);
    key.setValue(QStringLiteral("YOL"), s.yol);
    key.setValue(QStringLiteral("MENSEK"), s.mensek);
    key.setValue(QStringLiteral("RNK"), s.rnk);
    key.sync();
    return s;
}

Settings Settings::readLocation()
{
    QSettings key = openKey();
    Settings s;
    s.yil = readString(key, QStringLiteral("YIL"));
    s.srv = readString(key, QStringLiteral("SRV"));
    s.yol = readString(key, QStringLiteral("YOL"));
    return s;
}

bool Settings::writeLocation(const QString &yil, const QString &srv, const QString &yol)
{
    QSettings key = openKey();
    key.setValue(QStringLiteral("YIL"), yil);
    key.setValue(QStringLiteral("SRV"), srv);
    key.setValue(QStringLiteral("YOL"), yol);
    key.sync();
    // The status after sync() tells whether the writes reached the store.
    return key.status() == QSettings::NoError;
}

void Settings::writeMensek(const QString &mensek)
{
    QSettings key = openKey();
    key.setValue(QStringLiteral("MENSEK"), mensek);
    key.sync();
}

// A value of this program alone, beside the registry values it shares.
QByteArray Settings::windowPlace()
{
    // An absent value gives an empty QByteArray, which callers read as no place stored yet.
    return openKey().value(QStringLiteral("Pencere/Konum")).toByteArray();
}

void Settings::writeWindowPlace(const QByteArray &place)
{
    QSettings key = openKey();
    key.setValue(QStringLiteral("Pencere/Konum"), place);
    key.sync();
}

} // namespace mizro::app
