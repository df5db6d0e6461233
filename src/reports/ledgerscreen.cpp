/*
 * Shows a body's decisions for the session's year in a grid and prints the decision ledger.
 * Choosing a month stores it in m_keptMonth and re-reads the grid through sorgula and readGrid.
 * print asks for a printer, has LedgerRules build the document for the same period and shows it in
 * a preview. The session's ledgerPrinted flag, set on printing, stops formActivate from re-reading
 * the grid when the dialog is shown again. m_printedOnce makes sorgula restore the kept month
 * after a print.
 */
#include "ledgerscreen.h"

#include "ledgerlayout.h"
#include "ledgerrules.h"
#include "reportpreview.h"
#include "reportprogress.h"

#include "db/dataset.h"
#include "db/dberror.h"
#include "ui/body.h"
#include "ui/datagrid.h"
#include "ui/dialogrunner.h"
#include "ui/messages.h"
#include "ui/session.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace mizro::reports {

const QStringList &LedgerScreen::monthNames()
{
    return LedgerRules::monthNames();
}

LedgerScreen::LedgerScreen(ui::Session &session, const ui::Body &body, ui::DialogRunner &dialogs,
                           QWidget *parent)
    : ReactivatingDialog(parent), m_session(session), m_body(body), m_dialogs(dialogs),
      m_rules(std::make_unique<LedgerRules>(session.database(), body)),
      m_decisions(std::make_unique<db::DataSet>(session.database())), m_month(new QComboBox(this)),
      m_grid(new ui::DataGrid(session.messages(), this)),
      m_print(new QPushButton(QStringLiteral("F7-Yazdır"), this)),
      m_close(new QPushButton(
          body.isCommittee() ? QStringLiteral("ESC-Çıkış") : QStringLiteral("ESC-İptal"), this))
{
    const bool committee = body.isCommittee();
    setObjectName(committee ? QStringLiteral("TFRMENCKARDEF") : QStringLiteral("TFRMMECKARDEF"));
    setWindowTitle(committee ? QStringLiteral("ENCÜMEN KARAR DEFTERİ")
                             : QStringLiteral("MECLİS KARAR DEFTERİ"));
    resize(820, 560);

    m_month->setObjectName(QStringLiteral("ComboBox1"));
    m_month->addItems(monthNames());
    // Thirteen items, TÜMÜ and the twelve months, are all visible without scrolling.
    m_month->setMaxVisibleItems(13);
    // QComboBox emits activated only on a user's choice, so the setCurrentIndex calls in
    // formActivate and sorgula do not re-read the grid.
    connect(m_month, &QComboBox::activated, this, &LedgerScreen::chooseMonth);

    using Column = db::DataSet::Column;
    m_decisions->setDisplayColumns(
        {Column{QStringLiteral("OTRNO"), QStringLiteral("Oturum No")},
         Column{QStringLiteral("TARIH"), QStringLiteral("Tarihi")},
         Column{QStringLiteral("KARNO"),
                committee ? QStringLiteral("Karar No") : QStringLiteral("K.No")},
         Column{QStringLiteral("OZET"),
                committee ? QStringLiteral(" Karar Özeti") : QStringLiteral("Karar Özeti")}});
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setDataSet(m_decisions.get());
    m_grid->setEditingAllowed(false);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->setStretchLastSection(true);

    // The print dialog offers the ledger's own paper.
    m_printer.setPageLayout(LedgerLayout::make(body).pageLayout());
    // With full page, the printer's coordinates start at the paper's edge, so the layout's own
    // margins are the only ones applied.
    m_printer.setFullPage(true);

    m_print->setObjectName(QStringLiteral("SB1"));
    m_close->setObjectName(QStringLiteral("SB2"));
    // The keys the captions name: F7 prints, Esc closes.
    for (QPushButton *b : {m_print, m_close}) {
        // Neither button takes Enter, so pressing Enter in the grid or the combo box never prints
        // or closes the dialog.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    auto *printKey = new QShortcut(QKeySequence(Qt::Key_F7), this);
    connect(printKey, &QShortcut::activated, m_print, &QPushButton::click);
    connect(m_print, &QPushButton::clicked, this, &LedgerScreen::print);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    auto *top = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("Oturum Ayı"), this);
    label->setBuddy(m_month);
    top->addWidget(label);
    top->addWidget(m_month);
    top->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_print);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
}

LedgerScreen::~LedgerScreen() = default;

void LedgerScreen::showEvent(QShowEvent *event)
{
    ReactivatingDialog::showEvent(event);
    // Runs on every show, so the grid is re-read each time the dialog reappears, unless a ledger
    // was printed in this session.
    formActivate();
}

void LedgerScreen::done(int result)
{
    // The grid's data set is closed before the dialog ends, whichever way it ends.
    m_decisions->close();
    QDialog::done(result);
}

void LedgerScreen::keyPressEvent(QKeyEvent *event)
{
    // Only a bare Esc is routed through the close button. QDialog's own Esc handling is bypassed,
    // so both paths take the same reject route.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        m_close->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void LedgerScreen::formActivate()
{
    if (m_session.ledgerPrinted())
        return;
    // The committee opens on the whole year with the :TT statement and the combo reset to its
    // first item. The council goes through sorgula, which uses the combo's current month.
    if (m_body.isCommittee()) {
        m_month->setCurrentIndex(0);
        readGrid(m_rules->openingSql(), QStringLiteral("TT"), false);
    } else {
        sorgula();
    }
}

void LedgerScreen::chooseMonth(int index)
{
    // The chosen index is kept apart from the combo because sorgula restores the combo from it
    // after a print.
    m_keptMonth = index;
    sorgula();
}

void LedgerScreen::sorgula()
{
    if (m_printedOnce)
        m_month->setCurrentIndex(m_keptMonth);
    // Index 0 (TÜMÜ) means the whole year.
    const bool month = m_month->currentIndex() != 0;
    readGrid(m_rules->gridSql(month), QStringLiteral("YY"), month);
}

void LedgerScreen::readGrid(const QString &sql, const QString &yearParam, bool month)
{
    m_decisions->close();
    m_decisions->setSelectSql(sql);
    m_decisions->setParam(yearParam, m_session.definitionsYear());
    // The month is bound from m_keptMonth rather than from the combo.
    if (month)
        m_decisions->setParam(QStringLiteral("AA"), m_keptMonth);
    // A read error is shown to the user and leaves the grid closed; the dialog stays open.
    try {
        m_decisions->open();
    } catch (const db::DbError &e) {
        m_session.messages().error(this, e);
    }
}

void LedgerScreen::print()
{
    {
        QPrintDialog dialog(&m_printer, this);
        // On cancel, only backFromOwnWindow runs; nothing is flagged or built.
        if (m_dialogs.exec(dialog) != QDialog::Accepted) {
            backFromOwnWindow();
            return;
        }
    }
    // The flag is set before building, so even a failed or cancelled build stops formActivate from
    // reloading the grid later in the session.
    m_session.setLedgerPrinted(true);
    const bool month = m_month->currentIndex() != 0;
    try {
        ReportProgress progress(this, QStringLiteral("Karar defteri hazırlanıyor..."),
                                m_progressDelay);
        const ReportDocument doc =
            m_rules->build(m_session.definitionsYear(), month ? m_keptMonth : 0, progress.hook());
        // A build stopped from the progress dialog shows no preview.
        if (!doc.cancelled) {
            ReportPreview preview(doc, &m_printer, this, m_progressDelay);
            m_dialogs.exec(preview);
        }
    } catch (const db::DbError &e) {
        m_session.messages().error(this, e);
    } catch (const std::exception &e) {
        m_session.messages().error(this, QStringLiteral("Karar defteri hazırlanamadı."),
                                   QString::fromLocal8Bit(e.what()));
    }
    // Whatever the outcome, the month is restored and the grid is re-read.
    m_printedOnce = true;
    sorgula();
}

} // namespace mizro::reports
