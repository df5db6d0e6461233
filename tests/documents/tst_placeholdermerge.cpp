// The single-screen editors' merge: what each placeholder becomes.

#include "documentfixture.h"

#include "db/dataset.h"
#include "documents/placeholdermerge.h"
#include "documents/storeddocument.h"
#include "ui/body.h"

#include <QApplication>
#include <QTextDocument>

using namespace mizro;
using documents::MergeValues;
using documents::PlaceholderMerge;
using Meeting = test::MeetingFixture::Meeting;

namespace {

using Style = PlaceholderMerge::Style;

// Puts the HTML into a blank stored document, merges the values with the given style and returns
// plain text. Paragraphs come back as "\n" and formatting is dropped, so the tests compare text
// only.
QString merged(const QString &html, const MergeValues &values, Style style = Style::SingleScreen)
{
    auto doc = documents::StoredDocument::blank({});
    doc->setHtml(html);
    PlaceholderMerge::run(values, *doc, style);
    return doc->toPlainText();
}

// The classic entries of members first to last: "n - Üye ", one after another.
QString classicEntries(int first, int last)
{
    QString out;
    // For first 1 and last 3 this yields "1 - Üye 2 - Üye 3 - Üye ". It matches the classic groups
    // of members named by their number with the role "Üye".
    for (int i = first; i <= last; ++i)
        out += QStringLiteral("%1 - Üye ").arg(i);
    return out;
}

QString allPlaceholders()
{
    QString html;
    for (const QString &p : PlaceholderMerge::placeholders())
        html += QStringLiteral("<p>%1=%2|</p>").arg(p.mid(1, p.size() - 2), p);
    return html;
}

MergeValues fromDatabase(test::TestSession &t, const ui::Body &body, const Meeting &m)
{
    test::MeetingFixture f(t, body, m);
    // The fixture stores the meeting for the body in the test session. The values are then built
    // from its decision rows, its otrno and its attendance rather than set by hand.
    return MergeValues::fromRows(f.decisions->decisions(), m.otrno, &f.attendance->attendance());
}

} // namespace

class TestPlaceholderMerge : public QObject {
    Q_OBJECT
private slots:
    void eachPlaceholderFromItsSource_data()
    {
        QTest::addColumn<bool>("committee");
        // Both rows run the same check and expect the same text, so the committee and the council
        // must fill each placeholder alike.
        QTest::newRow("committee") << true;
        QTest::newRow("council") << false;
    }
    void eachPlaceholderFromItsSource()
    {
        QFETCH(bool, committee);
        test::TestSession t;
        Meeting m;
        // Dotted and dotless letters in both cases, plus an apostrophe, would show any case or
        // encoding change made while OZET is merged.
        m.summary = QStringLiteral("Şişli'de ığdır çağrı İĞÜŞÖÇ");
        const MergeValues v =
            fromDatabase(t, committee ? ui::Body::committee() : ui::Body::council(), m);
        // Each member on a line of its own: the carriage return ends the entry.
        QCOMPARE(merged(allPlaceholders(), v),
                 QStringLiteral("TARIH=09.03.2021|\nKARNO=41|\nOTRNO=3|\nSIRNO=2|\n"
                                "SAAT=14:30:00|\nOZET=Şişli'de ığdır çağrı İĞÜŞÖÇ|\n"
                                "UYELER=Üye1 Işık - Başkan\nÜye2 Işık - Üye\nÜye3 Işık - Üye\n|\n"
                                "UYELER1=|\nUYELER2=|"));
    }

    void lastOfTwoOccurrencesIsReplaced()
    {
        MergeValues v;
        v.decisionNumber = 12;
        // Only the second [KARNO] becomes 12, and the first keeps its literal text even though it
        // matches.
        QCOMPARE(merged("<p>[KARNO] ve</p><p>sonra [KARNO]</p>", v), "[KARNO] ve\nsonra 12");
    }

    void absentPlaceholdersChangeNothing()
    {
        MergeValues v;
        v.summary = QStringLiteral("özet");
        // The lower-case [otrno] stays as written while [OZET] in the same paragraph is replaced,
        // so matching depends on the exact bracketed spelling.
        QCOMPARE(merged("<p>Yalnız [OZET] var, [otrno] değil.</p>", v),
                 "Yalnız özet var, [otrno] değil.");
    }

    // Members past the fifteenth go on in the third group: nobody present
    // is left out of the decision text.
    void memberGroups_data()
    {
        QTest::addColumn<int>("members");
        QTest::addColumn<QStringList>("firstAndLast");
        // Each row holds the first and last member number of the three groups in turn, empty for
        // an empty group. With 16 members the groups run 1–5, 6–10 and 11–16, so the third takes
        // every member past the tenth.
        QTest::newRow("none") << 0 << QStringList{"", "", "", "", "", ""};
        QTest::newRow("five") << 5 << QStringList{"1", "5", "", "", "", ""};
        QTest::newRow("fifteen") << 15 << QStringList{"1", "5", "6", "10", "11", "15"};
        QTest::newRow("sixteen") << 16 << QStringList{"1", "5", "6", "10", "11", "16"};
        QTest::newRow("sixty") << 60 << QStringList{"1", "5", "6", "10", "11", "60"};
    }
    void memberGroups()
    {
        QFETCH(int, members);
        QFETCH(QStringList, firstAndLast);
        QVector<MergeValues::Member> list;
        for (int i = 1; i <= members; ++i)
            list.append({QString::number(i), QStringLiteral("Üye")});
        const QStringList groups = PlaceholderMerge::memberGroups(list);
        // There are always exactly three groups, even with no members.
        QCOMPARE(groups.size(), 3);
        for (int g = 0; g < 3; ++g) {
            // SkipEmptyParts drops the piece after the trailing '\r'. For an empty group the list
            // is empty, and value() then gives an empty string that matches "".
            const QStringList entries = groups[g].split('\r', Qt::SkipEmptyParts);
            // The text before the first " - " is the member's name, which here is its number.
            QCOMPARE(entries.value(0).section(" - ", 0, 0), firstAndLast[2 * g]);
            QCOMPARE(entries.value(entries.size() - 1).section(" - ", 0, 0),
                     firstAndLast[2 * g + 1]);
            // A group is either empty or ends with its '\r', so joining the groups loses no entry
            // boundary.
            QVERIFY(groups[g].isEmpty() || groups[g].endsWith('\r'));
        }
        // Each member once, in the attendance's order.
        QCOMPARE(groups.join(QString()).count(" - "), members);
    }

    // A council of 25 present: the decision text names all 25, in a
    // template of three columns.
    void councilOfTwentyFiveFromTheDatabase()
    {
        test::TestSession t;
        Meeting m;
        // With 25 present the single-screen groups hold 5, 5 and 15 members.
        m.members = 25;
        const MergeValues v = fromDatabase(t, ui::Body::council(), m);
        QCOMPARE(v.members.size(), 25);
        const QString text = merged("<p>[UYELER]</p><p>[UYELER1]</p><p>[UYELER2]</p>", v);
        QCOMPARE(text.count(" - "), 25);
        for (int i = 1; i <= 25; ++i)
            QVERIFY2(text.contains(QStringLiteral("Üye%1 Işık - ").arg(i)), qPrintable(text));
    }

    void classicMemberGroups_data()
    {
        QTest::addColumn<int>("members");
        QTest::addColumn<QStringList>("groups");
        // The classic groups hold 8, 8 and the rest. Sixteen members leave the third group empty,
        // while sixty put members 17–60 in it.
        QTest::newRow("none") << 0 << QStringList{"", "", ""};
        QTest::newRow("sixteen") << 16
                                 << QStringList{classicEntries(1, 8), classicEntries(9, 16), ""};
        QTest::newRow("twenty-five")
            << 25
            << QStringList{classicEntries(1, 8), classicEntries(9, 16), classicEntries(17, 25)};
        QTest::newRow("sixty") << 60
                               << QStringList{classicEntries(1, 8), classicEntries(9, 16),
                                              classicEntries(17, 60)};
    }
    void classicMemberGroups()
    {
        QFETCH(int, members);
        QFETCH(QStringList, groups);
        QVector<MergeValues::Member> list;
        for (int i = 1; i <= members; ++i)
            list.append({QString::number(i), QStringLiteral("Üye")});
        // The entries run on in one line: each ends in a space.
        for (Style style : {Style::ClassicCommittee, Style::ClassicCouncil})
            QCOMPARE(PlaceholderMerge::memberGroups(list, style), groups);
    }

    // The committee's classic merge leaves the meeting number in the text;
    // the council's first fills the last "[UYELER]" with every member.
    void classicMerges_data()
    {
        QTest::addColumn<bool>("committee");
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        // This is every member with name and role but no " - ", as the council's classic merge
        // writes into the last [UYELER]. Only ten members are used.
        const QString all = "Üye1 Işık Başkan Üye2 Işık Üye Üye3 Işık Üye Üye4 Işık Üye Üye5 Işık "
                            "Üye Üye6 Işık Üye Üye7 Işık Üye Üye8 Işık Üye Üye9 Işık Üye Üye10 "
                            "Işık Üye ";
        // With ten members the first classic group holds members 1–8 and the second holds 9 and
        // 10.
        const QString first = "Üye1 Işık - Başkan Üye2 Işık - Üye Üye3 Işık - Üye Üye4 Işık - Üye "
                              "Üye5 Işık - Üye Üye6 Işık - Üye Üye7 Işık - Üye Üye8 Işık - Üye ";
        const QString second = "Üye9 Işık - Üye Üye10 Işık - Üye ";
        const QString template1 = "<p>[OTRNO] [KARNO]|[UYELER]|[UYELER1]|[UYELER2]</p>";
        // For the committee, [OTRNO] is kept as text, [UYELER] and [UYELER1] take the two groups,
        // and [UYELER2] is empty.
        QTest::newRow("committee")
            << true << template1 << "[OTRNO] 41|" + first + "|" + second + "|";
        // The council's only [UYELER] is also its last, so it gets every member, and [OTRNO]
        // becomes the meeting's 3.
        QTest::newRow("council, one [UYELER]")
            << false << template1 << "3 41|" + all + "|" + second + "|";
        QTest::newRow("council, two [UYELER]")
            << false << "<p>[UYELER]#[UYELER]</p>" << first + "#" + all;
    }
    void classicMerges()
    {
        QFETCH(bool, committee);
        QFETCH(QString, html);
        QFETCH(QString, expected);
        test::TestSession t;
        Meeting m;
        // Ten members leave the third classic group empty.
        m.members = 10;
        const MergeValues v =
            fromDatabase(t, committee ? ui::Body::committee() : ui::Body::council(), m);
        QCOMPARE(merged(html, v, committee ? Style::ClassicCommittee : Style::ClassicCouncil),
                 expected);
    }

    void summaries_data()
    {
        // The summary is a QVariant so that a null value can be tested apart from an empty string.
        QTest::addColumn<QVariant>("summary");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Turkish letters")
            << QVariant("Gölbaşı İlçesi Ağaçlandırma Şartnamesi ğüşiöçıİĞÜŞÖÇ")
            << "Özet: Gölbaşı İlçesi Ağaçlandırma Şartnamesi ğüşiöçıİĞÜŞÖÇ.";
        QTest::newRow("empty") << QVariant(QString()) << "Özet: .";
        // A null summary and an empty summary both merge as nothing, leaving "Özet: .".
        QTest::newRow("none") << QVariant() << "Özet: .";
    }
    void summaries()
    {
        QFETCH(QVariant, summary);
        QFETCH(QString, expected);
        test::TestSession t;
        Meeting m;
        m.summary = summary;
        QCOMPARE(merged("<p>Özet: [OZET].</p>", fromDatabase(t, ui::Body::committee(), m)),
                 expected);
    }

    void replacementKeepsThePlaceholdersFormat()
    {
        MergeValues v;
        v.summary = QStringLiteral("uzun bir özet");
        auto doc = documents::StoredDocument::blank({});
        // The placeholder is split across a bold run and an italic run, so matching must span
        // format boundaries. The replacement takes the bold of the placeholder's start, which the
        // font-weight:700 check proves.
        doc->setHtml("<p>a <b>[OZ</b><i>ET]</i> b</p>");
        PlaceholderMerge::run(v, *doc);
        QCOMPARE(doc->toPlainText(), "a uzun bir özet b");
        QVERIFY(doc->toHtml().contains("font-weight:700;\">uzun bir özet"));
    }
};

MIZRO_TEST_MAIN(TestPlaceholderMerge)
#include "tst_placeholdermerge.moc"
