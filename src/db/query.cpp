/*
 * Runs SQL statements with named parameters on a Firebird attachment through its object API.
 * setSql rewrites each :NAME to ? and records which distinct name each position uses; bind fills
 * values by name. exec checks that every name is bound, prepares the statement against the current
 * attachment generation, builds an input message from the bound QVariants and either opens a
 * cursor or executes. next fetches rows into a buffer that decodeRow turns into the QVariants read
 * by value(). Work goes through Database's reading, watched and WriteGuard wrappers, so a
 * connection lost during a read can be handled by doing the work again.
 */
#include "query.h"

#include "database.h"
#include "fbapi.h"
#include "readsnapshot.h"
#include "writeguard.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cstring>
#include <ibase.h>

namespace mizro::db {

using namespace Firebird;

namespace {

// Character set ids as getCharSet reports them; characterLength uses them to turn a column's byte
// length into a character count.
constexpr unsigned CharsetOctets = 1;
constexpr unsigned CharsetUnicodeFss = 3;
constexpr unsigned CharsetUtf8 = 4;
// Used both as the size of each blob segment written and as the stack buffer that decodeRow reads
// blobs into.
constexpr unsigned BlobSegment = 32 * 1024;
// The most bytes a VARCHAR value can carry.
constexpr qsizetype MaxVaryingBytes = 32765;
// Days between Firebird's day 0 (17 Nov 1858) and the Julian day count.
constexpr qint64 JulianOffset = 2400001;

// Letters, digits, _ and $ continue a parameter name, so :A$1 is read as one name.
bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

ISC_DATE encodeDate(const QDate &d)
{
    // Example: 17 Nov 1858 has Julian day 2400001, so it encodes to 0.
    return ISC_DATE(d.toJulianDay() - JulianOffset);
}

QDate decodeDate(ISC_DATE d)
{
    return QDate::fromJulianDay(qint64(d) + JulianOffset);
}

ISC_TIME encodeTime(const QTime &t)
{
    // Firebird times count units of 1/10000 second, so milliseconds are multiplied by 10:
    // 00:00:01.500 becomes 15000.
    return ISC_TIME(t.msecsSinceStartOfDay()) * 10;
}

QTime decodeTime(ISC_TIME t)
{
    // Dividing by 10 drops the last digit, so a stored 15003 reads back as 1.500 seconds.
    return QTime::fromMSecsSinceStartOfDay(int(t / 10));
}

/// Characters of a CHAR or VARCHAR of the given byte length; 0 for other types.
int characterLength(unsigned type, unsigned bytes, unsigned charset)
{
    if (type != SQL_TEXT && type != SQL_VARYING)
        return 0;
    // The byte length is divided by the charset's widest character: a UTF8 VARCHAR(10) is
    // described as 40 bytes and yields 10. Every other charset is counted at one byte per
    // character.
    const unsigned perChar = charset == CharsetUtf8 ? 4 : charset == CharsetUnicodeFss ? 3 : 1;
    return int(bytes / perChar);
}

/// Characters as the engine counts them: code points, not UTF-16 units.
qsizetype codePoints(const QString &s)
{
    qsizetype n = 0;
    // The low half of each surrogate pair is skipped, so a character made of two QChars counts as
    // 1.
    for (const QChar c : s)
        n += c.isLowSurrogate() ? 0 : 1;
    return n;
}

DbError tooLong(const QString &field, qsizetype limit, qsizetype given)
{
    return DbError(DbError::Kind::TooLong,
                   QStringLiteral("%1 alanına en çok %2 karakter yazılabilir; girilen metin %3 "
                                  "karakter.")
                       .arg(field)
                       .arg(limit)
                       .arg(given));
}

} // namespace

ParsedSql parseNamedParameters(const QString &sql)
{
    ParsedSql out;
    QString positional;
    positional.reserve(sql.size());
    const int n = int(sql.size());
    for (int i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Quoted text or identifier: copied whole; doubled quotes stay inside.
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // With an unclosed quote, j reaches n. qMin keeps the copy inside the string, and i
            // becomes n + 1, which ends the loop.
            positional += QStringView(sql).mid(i, qMin(j + 1, n) - i);
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            int j = i;
            // The newline itself is not consumed here; the main loop copies it.
            while (j < n && sql[j] != QLatin1Char('\n'))
                ++j;
            positional += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            int j = int(sql.indexOf(QStringLiteral("*/"), i + 2));
            // An unclosed block comment takes the rest of the text.
            j = j < 0 ? n : j + 2;
            positional += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char(':') && i + 1 < n && isIdentChar(sql[i + 1])) {
            int j = i + 1;
            while (j < n && isIdentChar(sql[j]))
                ++j;
            out.names << sql.mid(i + 1, j - i - 1).toUpper();
            positional += QLatin1Char('?');
            i = j;
        } else {
            positional += c;
            ++i;
        }
    }
    // The engine is handed UTF-8 bytes, and prepare passes them on as they are.
    out.positional = positional.toUtf8();
    return out;
}

// An empty sql leaves the query without text until setSql is called.
Query::Query(Database &db, const QString &sql) : m_db(db)
{
    if (!sql.isEmpty())
        setSql(sql);
}

Query::~Query()
{
    try {
        release();
    } catch (...) {
        // Destructors must not throw; the engine frees what is left at detach.
    }
}

void Query::setSql(const QString &sql)
{
    // The cursor and statement of the old text are dropped first, so the old statement can never
    // run with the new parameter list.
    release();
    m_sql = sql;
    ParsedSql parsed = parseNamedParameters(sql);
    m_positional = parsed.positional;
    m_names.clear();
    m_positions.clear();
    // m_names holds each distinct name once. m_positions maps every ? to an index in m_names, so a
    // :X used twice is bound once and sent to both places.
    for (const QString &name : std::as_const(parsed.names)) {
        int idx = int(m_names.indexOf(name));
        if (idx < 0) {
            idx = int(m_names.size());
            m_names << name;
        }
        m_positions << idx;
    }
    // Values and bound flags start over for the new names; no earlier binding survives setSql.
    m_values = QVector<QVariant>(m_names.size());
    m_bound = QVector<bool>(m_names.size(), false);
}

void Query::bind(const QString &name, const QVariant &value)
{
    // The name is upper-cased, as parseNamedParameters stored it, so matching ignores case.
    const int idx = int(m_names.indexOf(name.toUpper()));
    if (idx < 0)
        throw DbError(DbError::Kind::Parameter,
                      QStringLiteral("Parametre bulunamadı: %1").arg(name));
    m_values[idx] = value;
    m_bound[idx] = true;
}

void Query::clearBindings()
{
    // The names stay, but exec refuses to run until each one is bound again.
    m_values.fill(QVariant());
    m_bound.fill(false);
}

void Query::close()
{
    // m_cursor is cleared before close is tried, so nothing is left pointing at the cursor. Only
    // when close throws is the object released instead.
    if (m_cursor) {
        IResultSet *cursor = m_cursor;
        m_cursor = nullptr;
        try {
            fb::Status st;
            cursor->close(st.get());
        } catch (const FbException &) {
            cursor->release();
        }
    }
}

void Query::release()
{
    close();
    if (m_outMeta) {
        m_outMeta->release();
        m_outMeta = nullptr;
    }
    if (m_statement) {
        // A statement of an earlier attachment is only released, never freed.
        if (m_preparedFor == m_db.generation() && m_db.isConnected()) {
            try {
                fb::Status st;
                m_statement->free(st.get());
            } catch (const FbException &) {
                m_statement->release();
            }
        } else {
            m_statement->release();
        }
        m_statement = nullptr;
    }
}

void Query::prepare()
{
    // A statement is reused only while the generation it was prepared for is current and
    // connected; after a new attachment it is prepared again.
    if (m_statement && m_preparedFor == m_db.generation() && m_db.isConnected())
        return;
    release();
    // Taken before attachment(), so an attachment made anew by this call is the one used to
    // prepare.
    ITransaction *tra = m_db.transaction(); // attaches again after a loss
    IAttachment *att = m_db.attachment();
    fb::guarded([&] {
        fb::Status st;
        // Kept only once everything about it is known.
        IStatement *statement =
            att->prepare(st.get(), tra, unsigned(m_positional.size()), m_positional.constData(),
                         SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
        // Until m_statement is set, a failure anywhere in describing the output releases the
        // statement and rethrows.
        try {
            const unsigned type = statement->getType(st.get());
            fb::Ref<IMessageMetadata> out(statement->getOutputMetadata(st.get()));
            const unsigned count = out->getCount(st.get());
            QStringList fields;
            QHash<QString, int> index;
            QVector<int> lengths;
            QVector<QPair<QString, QString>> origins;
            for (unsigned i = 0; i < count; ++i) {
                const QString name = QString::fromUtf8(out->getAlias(st.get(), i)).toUpper();
                fields << name;
                // & ~1u clears the nullable bit, leaving the base SQL type.
                lengths << characterLength(out->getType(st.get(), i) & ~1u,
                                           out->getLength(st.get(), i),
                                           out->getCharSet(st.get(), i));
                origins << qMakePair(QString::fromUtf8(out->getRelation(st.get(), i)),
                                     QString::fromUtf8(out->getField(st.get(), i)));
                // When two columns share an alias, the name keeps the index of the first one.
                if (!index.contains(name))
                    index.insert(name, int(i));
            }
            m_outBuffer = QByteArray(int(out->getMessageLength(st.get())), '\0');
            // Only selects open a cursor. Every other statement is executed, with its output, if
            // it has any, written into m_outBuffer.
            m_returnsRows =
                type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
            m_fields = fields;
            m_fieldIndex = index;
            m_fieldLengths = lengths;
            m_fieldOrigins = origins;
            // addRef gives m_outMeta a reference of its own, which release() gives back.
            m_outMeta = out.get();
            m_outMeta->addRef();
        } catch (...) {
            statement->release();
            throw;
        }
        m_statement = statement;
        m_preparedFor = m_db.generation();
    });
}

// Only strings and byte arrays are checked, against the column the statement declares. Strings
// count code points against the charset's characters; byte arrays count bytes at one byte per
// character. Example: 12 characters for a UTF8 VARCHAR(10), described as 40 bytes, throws TooLong
// with limit 10 and given 12.
void Query::checkLength(IMessageMetadata *described, unsigned i, const QVariant &v) const
{
    if (v.typeId() != QMetaType::QString && v.typeId() != QMetaType::QByteArray)
        return;
    fb::Status st;
    const unsigned declared = described->getType(st.get(), i) & ~1u;
    if (declared == SQL_BLOB)
        return; // any length
    const bool bytes = v.typeId() == QMetaType::QByteArray;
    const qsizetype given = bytes ? v.toByteArray().size() : codePoints(v.toString());
    // The engine does not name the column a parameter goes to; the
    // statements of this program name their parameters after their columns.
    const QString field = m_names.value(m_positions[int(i)]);
    const int limit = characterLength(declared, described->getLength(st.get(), i),
                                      bytes ? CharsetOctets : described->getCharSet(st.get(), i));
    // A limit of 0 means the declared type is not CHAR or VARCHAR, so nothing is refused.
    if (limit > 0 && given > limit)
        throw tooLong(field, limit, given);
}

// Lays out the input message in two passes. First each parameter's type is replaced by the type
// its QVariant holds, with the nullable bit set. Then buffer is sized from the built metadata, and
// each value is written at its offset. When the statement takes no parameters, an empty Ref is
// returned and buffer is left as it was.
fb::Ref<IMessageMetadata> Query::buildInput(QByteArray &buffer)
{
    fb::Status st;
    const fb::Ref<IMessageMetadata> described(m_statement->getInputMetadata(st.get()));
    const unsigned count = described->getCount(st.get());
    if (count == 0)
        return fb::Ref<IMessageMetadata>();
    // Refused before anything is written.
    for (unsigned i = 0; i < count; ++i)
        checkLength(described.get(), i, m_values[m_positions[int(i)]]);
    const fb::Ref<IMetadataBuilder> builder(described->getBuilder(st.get()));
    QVector<QByteArray> encoded;
    encoded.resize(count);

    for (unsigned i = 0; i < count; ++i) {
        const QVariant &v = m_values[m_positions[int(i)]];
        const unsigned declared = described->getType(st.get(), i) & ~1u;
        // A null or invalid value keeps the declared type and is sent as NULL.
        if (v.isNull() || !v.isValid()) {
            builder->setType(st.get(), i, declared | 1);
            continue;
        }
        // For a blob column, a QByteArray is sent as its bytes and any other value as UTF-8 text.
        if (declared == SQL_BLOB) {
            // Blob ids are written after the buffer is laid out.
            encoded[int(i)] =
                v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
            builder->setType(st.get(), i, SQL_BLOB | 1);
            builder->setLength(st.get(), i, sizeof(ISC_QUAD));
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
        // Bool is sent as an INT64 holding 0 or 1.
        case QMetaType::Bool:
            builder->setType(st.get(), i, SQL_INT64 | 1);
            builder->setLength(st.get(), i, sizeof(ISC_INT64));
            builder->setScale(st.get(), i, 0);
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            builder->setType(st.get(), i, SQL_DOUBLE | 1);
            builder->setLength(st.get(), i, sizeof(double));
            builder->setScale(st.get(), i, 0);
            break;
        case QMetaType::QDate:
            builder->setType(st.get(), i, SQL_TYPE_DATE | 1);
            builder->setLength(st.get(), i, sizeof(ISC_DATE));
            break;
        case QMetaType::QTime:
            builder->setType(st.get(), i, SQL_TYPE_TIME | 1);
            builder->setLength(st.get(), i, sizeof(ISC_TIME));
            break;
        case QMetaType::QDateTime:
            builder->setType(st.get(), i, SQL_TIMESTAMP | 1);
            builder->setLength(st.get(), i, sizeof(ISC_TIMESTAMP));
            break;
        case QMetaType::QByteArray:
            encoded[int(i)] = v.toByteArray();
            builder->setType(st.get(), i, SQL_VARYING | 1);
            builder->setCharSet(st.get(), i, CharsetOctets);
            // An empty value is declared with length 1 and written with length 0.
            builder->setLength(st.get(), i, unsigned(qMax<qsizetype>(1, encoded[int(i)].size())));
            break;
        default:
            encoded[int(i)] = v.toString().toUtf8();
            builder->setType(st.get(), i, SQL_VARYING | 1);
            builder->setCharSet(st.get(), i, CharsetUtf8);
            builder->setLength(st.get(), i, unsigned(qMax<qsizetype>(1, encoded[int(i)].size())));
            break;
        }
    }
    fb::Ref<IMessageMetadata> meta(builder->getMetadata(st.get()));

    // The buffer is filled with zeros, so bytes that are not written stay 0.
    buffer = QByteArray(int(meta->getMessageLength(st.get())), '\0');
    char *base = buffer.data();
    for (unsigned i = 0; i < count; ++i) {
        const QVariant &v = m_values[m_positions[int(i)]];
        // The null indicator is a short: -1 marks NULL and 0 a value.
        auto *nullFlag = reinterpret_cast<short *>(base + meta->getNullOffset(st.get(), i));
        char *data = base + meta->getOffset(st.get(), i);
        if (v.isNull() || !v.isValid()) {
            *nullFlag = -1;
            continue;
        }
        *nullFlag = 0;
        const unsigned type = meta->getType(st.get(), i) & ~1u;
        switch (type) {
        case SQL_INT64: {
            // A ULongLong is cast to qint64, so a value above 2^63 - 1 is sent as a negative
            // number.
            const qint64 x =
                v.typeId() == QMetaType::ULongLong ? qint64(v.toULongLong()) : v.toLongLong();
            std::memcpy(data, &x, sizeof x);
            break;
        }
        case SQL_DOUBLE: {
            const double x = v.toDouble();
            std::memcpy(data, &x, sizeof x);
            break;
        }
        case SQL_TYPE_DATE: {
            const ISC_DATE x = encodeDate(v.toDate());
            std::memcpy(data, &x, sizeof x);
            break;
        }
        case SQL_TYPE_TIME: {
            const ISC_TIME x = encodeTime(v.toTime());
            std::memcpy(data, &x, sizeof x);
            break;
        }
        case SQL_TIMESTAMP: {
            const QDateTime dt = v.toDateTime();
            // The date and time are encoded as they stand; the QDateTime's time zone is not
            // applied.
            ISC_TIMESTAMP x{encodeDate(dt.date()), encodeTime(dt.time())};
            std::memcpy(data, &x, sizeof x);
            break;
        }
        case SQL_VARYING: {
            const QByteArray &bytes = encoded[int(i)];
            // Never cut: a longer value of any type is refused whole.
            if (bytes.size() > MaxVaryingBytes)
                throw tooLong(m_names.value(m_positions[int(i)]), MaxVaryingBytes, bytes.size());
            // MaxVaryingBytes fits the two-byte length that is written before the bytes.
            const auto len = static_cast<unsigned short>(bytes.size());
            std::memcpy(data, &len, sizeof len);
            std::memcpy(data + sizeof len, bytes.constData(), size_t(bytes.size()));
            break;
        }
        case SQL_BLOB: {
            ISC_QUAD id{};
            // The blob is created in the current transaction, and its id is written into the
            // message. A failure while writing releases the blob before the error goes on.
            IBlob *blob =
                m_db.attachment()->createBlob(st.get(), m_db.transaction(), &id, 0, nullptr);
            // Written in segments: a document of any size.
            const QByteArray &bytes = encoded[int(i)];
            try {
                // Example: 70 KiB is sent in segments of 32, 32 and 6 KiB. An empty value writes
                // no segment and closes an empty blob.
                for (qsizetype off = 0; off < bytes.size(); off += BlobSegment) {
                    const auto len = unsigned(qMin<qsizetype>(BlobSegment, bytes.size() - off));
                    blob->putSegment(st.get(), len, bytes.constData() + off);
                }
                blob->close(st.get());
            } catch (...) {
                blob->release();
                throw;
            }
            std::memcpy(data, &id, sizeof id);
            break;
        }
        default:
            break;
        }
    }
    return meta;
}

// The first unbound name stops exec before the engine is touched. Inside a command, prepare and
// run go under watched. Otherwise prepare, and for a select also run, go under reading, which may
// do them again after a loss. A statement that writes is then run as its own command under a
// WriteGuard.
void Query::exec()
{
    // Any cursor left open by an earlier exec is closed first.
    close();
    for (int i = 0; i < m_bound.size(); ++i) {
        if (!m_bound[i])
            throw DbError(DbError::Kind::Parameter,
                          QStringLiteral("%1 parametresine değer verilmedi.").arg(m_names[i]));
    }
    if (m_db.inCommand()) {
        m_db.watched([&] {
            prepare();
            run();
        });
        return;
    }
    // Preparing writes nothing, nor does a read outside a command: either is
    // simply done again when it is what finds the connection lost.
    m_db.reading([&] {
        prepare();
        if (m_returnsRows)
            run();
    });
    if (m_returnsRows)
        return;
    // A statement that writes is a command of its own; its start attaches
    // again if need be, and the statement is then prepared anew.
    WriteGuard guard(m_db);
    m_db.watched([&] {
        prepare();
        run();
    });
    // Reached only when run returned without throwing.
    guard.commit();
}

// Builds the input message anew on each run, so the current bindings are used. A select opens a
// cursor on the current transaction, or, when a snapshot is set and no command is running, on the
// snapshot's transaction. Any other statement executes under waitingForLocks, then records the
// affected count and decodes its output, if it has any, into m_row.
void Query::run()
{
    fb::guarded([&] {
        fb::Status st;
        QByteArray inBuffer;
        const fb::Ref<IMessageMetadata> inMeta = buildInput(inBuffer);
        m_row.clear();
        m_affected = 0;
        if (m_returnsRows) {
            ITransaction *tra = m_db.transaction();
            if (m_snapshot && !m_db.inCommand()) {
                tra = m_snapshot->transaction();
                // Its connection is gone: the report must begin again.
                if (!tra)
                    throw m_db.lostError(QString());
            }
            m_cursor =
                m_statement->openCursor(st.get(), tra, inMeta.get(), inBuffer.data(), m_outMeta, 0);
            // Kept so that blobs of fetched rows are opened in the transaction the cursor reads.
            m_cursorTransaction = tra;
            m_fetched = 0;
            // A first fetch may be done again only for a plain read: inside a command or on a
            // snapshot, it may not.
            m_mayReadAgain = !m_db.inCommand() && !m_snapshot;
            return;
        }
        // True for statements that return output columns without a cursor, such as ones with
        // RETURNING.
        const bool hasOutput = m_outMeta->getCount(st.get()) > 0;
        m_db.waitingForLocks([&] {
            fb::guarded([&] {
                m_statement->execute(st.get(), m_db.transaction(), inMeta.get(), inBuffer.data(),
                                     hasOutput ? m_outMeta : nullptr,
                                     hasOutput ? m_outBuffer.data() : nullptr);
            });
        });
        m_affected = qint64(m_statement->getAffectedRecords(st.get()));
        if (hasOutput)
            decodeRow();
    });
}

// Returns false when there is no cursor. At the end of the data the cursor is closed, so later
// calls keep returning false.
bool Query::next()
{
    if (!m_cursor)
        return false;
    const auto fetch = [&] {
        return fb::guarded([&] {
            fb::Status st;
            if (m_cursor->fetchNext(st.get(), m_outBuffer.data()) != IStatus::RESULT_OK) {
                close();
                return false;
            }
            ++m_fetched;
            decodeRow();
            return true;
        });
    };
    // After the first row, or when a read may not be done again, a loss is only passed through
    // watched.
    if (m_fetched > 0 || !m_mayReadAgain)
        return m_db.watched(fetch);
    // The engine may send the select only with the first fetch: a loss found
    // there is recovered from as one found by exec().
    bool again = false;
    return m_db.reading([&] {
        // On a second call from reading, the cursor is closed, prepared and opened anew before the
        // fetch is tried again.
        if (again) {
            close();
            prepare();
            run();
        }
        again = true;
        return fetch();
    });
}

// Turns m_outBuffer into one QVariant per output column in m_row. NULL gives an invalid QVariant
// and scaled integers become doubles. Text is decoded as UTF-8 unless its charset is OCTETS, which
// gives QByteArray. Blobs are read whole.
void Query::decodeRow()
{
    fb::Status st;
    const unsigned count = m_outMeta->getCount(st.get());
    m_row.resize(int(count));
    const char *base = m_outBuffer.constData();
    for (unsigned i = 0; i < count; ++i) {
        const auto *nullFlag =
            reinterpret_cast<const short *>(base + m_outMeta->getNullOffset(st.get(), i));
        if (*nullFlag) {
            m_row[int(i)] = QVariant();
            continue;
        }
        const char *data = base + m_outMeta->getOffset(st.get(), i);
        const unsigned type = m_outMeta->getType(st.get(), i) & ~1u;
        const int scale = m_outMeta->getScale(st.get(), i);
        const unsigned charset = m_outMeta->getCharSet(st.get(), i);
        // Example: 12345 with scale -2 is divided by 10 twice, giving 123.45 as a double.
        auto scaled = [scale](qint64 x) -> QVariant {
            if (scale == 0)
                return x;
            double d = double(x);
            for (int s = scale; s < 0; ++s)
                d /= 10.0;
            return d;
        };
        QVariant &out = m_row[int(i)];
        switch (type) {
        case SQL_TEXT: {
            const unsigned len = m_outMeta->getLength(st.get(), i);
            QByteArray bytes(data, int(len));
            if (charset == CharsetOctets) {
                out = bytes;
            } else {
                // CHAR values come padded with blanks.
                while (bytes.endsWith(' '))
                    bytes.chop(1);
                out = QString::fromUtf8(bytes);
            }
            break;
        }
        case SQL_VARYING: {
            unsigned short len;
            std::memcpy(&len, data, sizeof len);
            QByteArray bytes(data + sizeof len, len);
            out = charset == CharsetOctets ? QVariant(bytes) : QVariant(QString::fromUtf8(bytes));
            break;
        }
        case SQL_SHORT: {
            short x;
            std::memcpy(&x, data, sizeof x);
            out = scale ? scaled(x) : QVariant(int(x));
            break;
        }
        case SQL_LONG: {
            ISC_LONG x;
            std::memcpy(&x, data, sizeof x);
            out = scale ? scaled(x) : QVariant(int(x));
            break;
        }
        // INT64 always goes through scaled, so an unscaled value comes out as qint64, while SHORT
        // and LONG give int.
        case SQL_INT64: {
            qint64 x;
            std::memcpy(&x, data, sizeof x);
            out = scaled(x);
            break;
        }
        case SQL_FLOAT: {
            float x;
            std::memcpy(&x, data, sizeof x);
            out = double(x);
            break;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double x;
            std::memcpy(&x, data, sizeof x);
            out = x;
            break;
        }
        case SQL_TYPE_DATE: {
            ISC_DATE x;
            std::memcpy(&x, data, sizeof x);
            out = decodeDate(x);
            break;
        }
        case SQL_TYPE_TIME: {
            ISC_TIME x;
            std::memcpy(&x, data, sizeof x);
            out = decodeTime(x);
            break;
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP x;
            std::memcpy(&x, data, sizeof x);
            out = QDateTime(decodeDate(x.timestamp_date), decodeTime(x.timestamp_time));
            break;
        }
        case SQL_BOOLEAN:
            // Any nonzero byte reads as true.
            out = *data != 0;
            break;
        case SQL_BLOB: {
            ISC_QUAD id;
            std::memcpy(&id, data, sizeof id);
            IBlob *blob = m_db.attachment()->openBlob(
                st.get(), m_cursor ? m_cursorTransaction : m_db.transaction(), &id, 0, nullptr);
            QByteArray bytes;
            try {
                char chunk[BlobSegment];
                for (;;) {
                    unsigned got = 0;
                    const int rc = blob->getSegment(st.get(), sizeof chunk, chunk, &got);
                    if (rc == IStatus::RESULT_NO_DATA)
                        break;
                    bytes.append(chunk, int(got));
                }
                blob->close(st.get());
            } catch (...) {
                blob->release();
                throw;
            }
            // Subtype 1 is text. A text blob in OCTETS, and every other subtype, come back as
            // QByteArray.
            const bool text = m_outMeta->getSubType(st.get(), i) == 1 && charset != CharsetOctets;
            out = text ? QVariant(QString::fromUtf8(bytes)) : QVariant(bytes);
            break;
        }
        // A type not handled above reads as an invalid QVariant, the same as NULL.
        default:
            out = QVariant();
            break;
        }
    }
}

// An unknown name throws. A known name before any row has been decoded gives an invalid QVariant,
// because m_row.value returns a default for an index it does not hold.
QVariant Query::value(const QString &name) const
{
    const int idx = fieldIndex(name);
    if (idx < 0)
        throw DbError(DbError::Kind::Parameter, QStringLiteral("Alan bulunamadı: %1").arg(name));
    return m_row.value(idx);
}

// Runs the statement and returns the first column of the first row, closing the cursor afterwards;
// a select with no rows gives an invalid QVariant. For any other statement, the first output
// column is returned, or an invalid QVariant when it has none.
QVariant Query::scalar()
{
    exec();
    if (m_returnsRows) {
        const bool has = next();
        const QVariant v = has ? m_row.value(0) : QVariant();
        close();
        return v;
    }
    return m_row.value(0);
}

} // namespace mizro::db
