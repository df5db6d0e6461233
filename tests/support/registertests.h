#pragma once

// What the register tests share: the two bodies as a data table, the year's
// three members, and a summary typed into the current decision card.

#include "register/decisioncard.h"
#include "register/singleregister.h"
#include "testsupport.h"
#include "ui/body.h"

#include <QPlainTextEdit>
#include <QTest>

namespace mizro::test {

inline const ui::Body &bodyOf(bool committee)
{
    return committee ? ui::Body::committee() : ui::Body::council();
}

/// The data rows of a test run once for each body (column "committee").
inline void bodyRows()
{
    QTest::addColumn<bool>("committee");
    QTest::newRow("committee") << true;
    QTest::newRow("council") << false;
}

/// Active members 1 to 3 of the year: Ayşe YILMAZ, Şükrü DEMİR, İsmail ÖZ.
inline void addMembers(TestSession &t, const ui::Body &b, int year)
{
    for (int u = 1; u <= 3; ++u)
        t.exec(QString("INSERT INTO %1 (YIL,UKOD,ADSOY,UNVANI,DUR) VALUES (:P1,:P2,:P3,'Üye','A')")
                   .arg(b.memberTable),
               {year, u, QStringList{"Ayşe YILMAZ", "Şükrü DEMİR", "İsmail ÖZ"}[u - 1]});
}

/// Types at the end of the current decision card's summary, as a clerk does.
inline void typeSummary(reg::SingleRegister *s, const QString &text)
{
    reg::DecisionCard *card = s->currentCard();
    QVERIFY(card);
    card->summary()->setFocus();
    card->summary()->moveCursor(QTextCursor::End);
    typeText(card->summary(), text);
}

} // namespace mizro::test
