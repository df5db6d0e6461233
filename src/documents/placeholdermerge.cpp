/*
 * Fills decision templates with a decision's values. fromRows gathers the decision row, the
 * meeting number and the attendance list, and run writes them through a Replace callback, in the
 * order of placeholders. text gives each value its written form, and memberGroups and allMembers
 * turn the attendance into the member texts. The document form of run binds the callback to
 * replaceLast, so each call replaces the last occurrence of its placeholder still left in the
 * document.
 */
#include "placeholdermerge.h"

#include "db/dataset.h"

#include <QDate>
#include <QTextCursor>
#include <QTextDocument>
#include <QTime>

namespace mizro::documents {

namespace {

constexpr int GroupCount = 3;

} // namespace

MergeValues MergeValues::fromRows(const db::DataSet &decision, const QVariant &meetingNumber,
                                  const db::DataSet *attendance)
{
    MergeValues v;
    v.date = decision.value(QStringLiteral("TARIH"));
    v.decisionNumber = decision.value(QStringLiteral("KARNO"));
    v.meetingNumber = meetingNumber;
    v.orderNumber = decision.value(QStringLiteral("SNO"));
    v.time = decision.value(QStringLiteral("SAAT"));
    v.summary = decision.value(QStringLiteral("OZET"));
    // A null attendance leaves members empty, so the member placeholders are filled with empty
    // text.
    if (attendance)
        for (int r = 0; r < attendance->count(); ++r)
            v.members.append({attendance->rowValue(r, QStringLiteral("ADSOY")).toString(),
                              attendance->rowValue(r, QStringLiteral("UNVANI")).toString()});
    return v;
}

QStringList PlaceholderMerge::placeholders()
{
    return {QStringLiteral("[TARIH]"),  QStringLiteral("[KARNO]"),   QStringLiteral("[OTRNO]"),
            QStringLiteral("[SIRNO]"),  QStringLiteral("[SAAT]"),    QStringLiteral("[OZET]"),
            QStringLiteral("[UYELER]"), QStringLiteral("[UYELER1]"), QStringLiteral("[UYELER2]")};
}

QString PlaceholderMerge::text(const QVariant &value)
{
    // An invalid or null value, such as an empty date column, writes nothing.
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    default:
        return value.toString();
    }
}

QStringList PlaceholderMerge::memberGroups(const QVector<MergeValues::Member> &members, Style style)
{
    // Every style but SingleScreen takes eight members per group, each ending in a space;
    // SingleScreen takes five, each ending in a carriage return. E.g. twelve single-screen members
    // go 5, 5 and 2; twenty classic ones 8, 8 and 4.
    const bool classic = style != Style::SingleScreen;
    const qsizetype size = classic ? 8 : 5;
    const QChar end = classic ? QLatin1Char(' ') : QLatin1Char('\r');
    QStringList groups(GroupCount);
    // Members past the last group's bound stay in the last group: the
    // decision text names everyone present, and a three-column template
    // keeps its columns.
    for (qsizetype i = 0; i < members.size(); ++i)
        groups[qMin<qsizetype>(i / size, GroupCount - 1)] +=
            members[i].name + QStringLiteral(" - ") + members[i].title + end;
    return groups;
}

QString PlaceholderMerge::allMembers(const QVector<MergeValues::Member> &members)
{
    QString all;
    for (const MergeValues::Member &m : members)
        all += m.name + QLatin1Char(' ') + m.title + QLatin1Char(' ');
    return all;
}

void PlaceholderMerge::run(const MergeValues &values, const Replace &replace, Style style)
{
    const QStringList names = placeholders();
    // These six values pair with the first six placeholders in the same order; the member
    // placeholders follow at indices 6 to 8.
    const QVariant single[] = {values.date,        values.decisionNumber, values.meetingNumber,
                               values.orderNumber, values.time,           values.summary};
    for (int i = 0; i < 6; ++i)
        // The committee's classic editor leaves the meeting number in the text.
        if (style != Style::ClassicCommittee || names[i] != QStringLiteral("[OTRNO]"))
            replace(names[i], text(single[i]));
    // For the classic council [UYELER] is replaced twice, first with every member and then with
    // the first group; with replaceLast the later occurrence in the template gets the full list
    // and an earlier one the group.
    if (style == Style::ClassicCouncil)
        replace(names[6], allMembers(values.members));
    const QStringList groups = memberGroups(values.members, style);
    for (int g = 0; g < GroupCount; ++g)
        replace(names[6 + g], groups[g]);
}

void PlaceholderMerge::run(const MergeValues &values, QTextDocument &document, Style style)
{
    run(
        values,
        [&document](const QString &placeholder, const QString &value) {
            return replaceLast(document, placeholder, value);
        },
        style);
}

bool PlaceholderMerge::replaceLast(QTextDocument &document, const QString &placeholder,
                                   const QString &text)
{
    QTextCursor end(&document);
    end.movePosition(QTextCursor::End);
    // Searching backward from the end finds the last occurrence; the match is case-sensitive.
    QTextCursor found = document.find(
        placeholder, end, QTextDocument::FindBackward | QTextDocument::FindCaseSensitively);
    if (found.isNull())
        return false;
    QTextCursor first(&document);
    // charFormat gives the format of the character before the position, so one past the start
    // gives the placeholder's first character; insertText then replaces the selection in that
    // format.
    first.setPosition(found.selectionStart() + 1);
    found.insertText(text, first.charFormat());
    return true;
}

} // namespace mizro::documents
