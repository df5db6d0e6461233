/*
 * Builds DbError values and turns the engine's status codes into a Kind and a message for the
 * clerk. classify scans the codes of one failure in a fixed order and returns the first Kind that
 * matches, or Other. The constructor stores the kind, text, engine text and codes. message() falls
 * back to kindText when no text of its own was given. The runtime_error base is given the text, or
 * the details when the text is empty, so what() carries whichever of the two is set.
 */
#include "dberror.h"

#include <ibase.h>

namespace mizro::db {

// codes is taken by value and moved into m_codes, so a caller passing a temporary list gives it up
// without a second copy.
DbError::DbError(Kind kind, const QString &text, const QString &details, QVector<qint64> codes,
                 int sqlCode)
    : std::runtime_error((text.isEmpty() ? details : text).toStdString()), m_kind(kind),
      m_text(text), m_details(details), m_codes(std::move(codes)), m_sqlCode(sqlCode)
{
}

// The first test that matches wins. A list holding both isc_unique_key_violation and a network
// code yields Duplicate. An empty list, or one with no code named here, yields Other.
DbError::Kind DbError::classify(const QVector<qint64> &codes)
{
    // Order matters: the engine wraps the specific code in general ones.
    if (codes.contains(isc_unique_key_violation) || codes.contains(isc_no_dup))
        return Kind::Duplicate;
    if (codes.contains(isc_string_truncation))
        return Kind::TooLong;
    if (codes.contains(isc_numeric_out_of_range))
        return Kind::OutOfRange;
    if (codes.contains(isc_convert_error))
        return Kind::NotANumber;
    if (codes.contains(isc_not_valid))
        return Kind::MissingValue;
    if (codes.contains(isc_lock_conflict) || codes.contains(isc_update_conflict) ||
        codes.contains(isc_deadlock) || codes.contains(isc_lock_timeout))
        return Kind::LockConflict;
    if (codes.contains(isc_bad_db_format))
        return Kind::NotADatabase;
    // isc_arith_except is tested after isc_convert_error, so a list carrying both yields
    // NotANumber rather than OutOfRange.
    if (codes.contains(isc_arith_except))
        return Kind::OutOfRange;
    // The server went away, the attachment was shut down or killed, or the
    // file stopped answering (an unplugged disk). At attach time the same
    // codes mean the database cannot be opened (Database::connect).
    static const qint64 lost[] = {
        isc_network_error, isc_net_read_err, isc_net_write_err, isc_lost_db_connection,
        isc_conn_lost,     isc_shutdown,     isc_att_shutdown,  isc_net_server_shutdown,
        isc_io_read_err,   isc_io_write_err, isc_bad_db_handle,
    };
    for (const qint64 code : lost) {
        if (codes.contains(code))
            return Kind::ConnectionLost;
    }
    // Reached only when no code of the lost list matched. A list with isc_io_open_err alone yields
    // Connection; adding isc_network_error to it would yield ConnectionLost.
    if (codes.contains(isc_io_error) || codes.contains(isc_io_open_err) ||
        codes.contains(isc_unavailable) || codes.contains(isc_login))
        return Kind::Connection;
    return Kind::Other;
}

QString DbError::message() const
{
    // An empty text means the caller wants the general message of the kind.
    return m_text.isEmpty() ? kindText(m_kind) : m_text;
}

QString DbError::kindText(Kind kind)
{
    // Parameter and Other fall through to the general message below, as does any value not listed.
    switch (kind) {
    case Kind::Duplicate:
        return QStringLiteral("Bu numara ile kayıtlı bir satır zaten var; kayıt yapılamadı.");
    case Kind::TooLong:
        return QStringLiteral("Girilen metin alanın uzunluğunu aşıyor; kayıt yapılamadı.");
    case Kind::OutOfRange:
        return QStringLiteral(
            "Girilen sayı alanın alabileceği sınırların dışında; kayıt yapılamadı.");
    case Kind::NotANumber:
        return QStringLiteral(
            "Sayı beklenen bir alana sayı olmayan bir değer girildi; kayıt yapılamadı.");
    case Kind::MissingValue:
        return QStringLiteral("Zorunlu bir alan boş bırakıldı; kayıt yapılamadı.");
    case Kind::LockConflict:
        return QStringLiteral("Bu kayıt başka bir kullanıcı tarafından değiştiriliyor; "
                              "biraz sonra yeniden deneyiniz.");
    case Kind::RowChanged:
        return QStringLiteral("Bu kayıt, siz okuduktan sonra başka bir kullanıcı tarafından "
                              "değiştirilmiş ya da silinmiş; değişikliğiniz kaydedilmedi.");
    case Kind::NotConnected:
        return QStringLiteral("Veritabanı bağlantısı yok.");
    case Kind::Connection:
        return QStringLiteral("Veritabanı açılamadı.");
    case Kind::ConnectionLost:
        return QStringLiteral("Veritabanıyla bağlantı koptu; işlem yapılamadı.");
    case Kind::NotADatabase:
        return QStringLiteral("Dosya bir veritabanı dosyası değil.");
    case Kind::Parameter:
    case Kind::Other:
        break;
    }
    return QStringLiteral("Veritabanı işlemi yapılamadı.");
}

} // namespace mizro::db
