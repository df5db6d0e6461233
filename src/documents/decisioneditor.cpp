/*
 * Shows and stores the text of one council or committee decision. edit() builds the dialog and
 * runs it only if prepare() could read the stored text for the decision row. prepare() then puts
 * the row into edit mode, fills the heading and opens the text in the container. store() writes a
 * new text back through a BlobColumn keyed by the row's saved KAYNO and KARNO, and for the council
 * it also posts the row.
 */
#include "decisioneditor.h"

#include "documentcontainer.h"
#include "placeholdermerge.h"

#include "db/blobcolumn.h"
#include "db/dataset.h"
#include "db/dberror.h"
#include "ui/body.h"
#include "ui/dialogrunner.h"
#include "ui/messages.h"
#include "ui/session.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace mizro::documents {

namespace {

// The decision table's KARAR column, addressed by KAYNO then KARNO, in the same order that key()
// returns its values.
db::BlobColumn documentsOf(ui::Session &session, const ui::Body &body)
{
    return db::BlobColumn(session.database(), body.decisionTable, QStringLiteral("KARAR"),
                          {QStringLiteral("KAYNO"), QStringLiteral("KARNO")});
}

} // namespace

bool DecisionEditor::edit(ui::Session &session, ui::DialogRunner &dialogs, const ui::Body &body,
                          const Source &source, QWidget *parent)
{
    DecisionEditor editor(session, body, source, parent);
    // A failed read has already shown its error, so the dialog is not opened and the edit counts
    // as not accepted.
    if (!editor.prepare())
        return false;
    return dialogs.exec(editor) == QDialog::Accepted;
}

DecisionEditor::DecisionEditor(ui::Session &session, const ui::Body &body, const Source &source,
                               QWidget *parent)
    : TemplatedDialog(session, body, parent), m_source(source), m_heading(new QLabel(this))
{
    const bool committee = body.isCommittee();
    setObjectName(committee ? QStringLiteral("TFRMENCKAR1") : QStringLiteral("TFRMMECKAR1"));
    setWindowTitle(committee ? QStringLiteral("ENCÜMEN KARAR METNİ")
                             : QStringLiteral("MECLİS KARAR METNİ"));
    resize(1000, 720);
    m_heading->setObjectName(QStringLiteral("Heading"));
    QFont bold = m_heading->font();
    bold.setBold(true);
    m_heading->setFont(bold);
    headerArea()->addWidget(m_heading);
    if (!committee) {
        // The council's document area offers the templates as its own menu.
        QTextEdit *edit = container()->editor();
        edit->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(edit, &QWidget::customContextMenuRequested, this,
                [this, edit](const QPoint &at) { templateMenu()->popup(edit->mapToGlobal(at)); });
    }
}

QVariantList DecisionEditor::key() const
{
    const db::DataSet &d = *m_source.decision;
    // A dataset with no current row, or a row still being inserted, has no stored key to read the
    // text by.
    if (d.currentRow() < 0 || d.state() == db::DataSet::State::Insert)
        throw db::DbError(db::DbError::Kind::Other,
                          QStringLiteral("Karar kaydedilmeden metni okunamaz ya da yazılamaz."));
    // These are old values, so a clerk who changes KAYNO or KARNO in the open row still reads and
    // writes the text stored under the row's saved key.
    return {d.oldValue(QStringLiteral("KAYNO")), d.oldValue(QStringLiteral("KARNO"))};
}

bool DecisionEditor::prepare()
{
    popupDoldur();
    db::DataSet &d = *m_source.decision;
    QByteArray stored;
    try {
        // The text is read before d.edit(), so a failed read leaves the row out of edit mode.
        stored = documentsOf(m_session, m_body).read(key());
    } catch (const db::DbError &e) {
        m_session.messages().error(this, e);
        return false;
    }
    d.edit();
    // The summary is collapsed to one line and cut at 120 characters, so a long OZET cannot
    // stretch the heading.
    m_heading->setText(QStringLiteral("Karar No: %1    Sıra No: %2    Tarih: %3    Karar Özeti: %4")
                           .arg(PlaceholderMerge::text(d.value(QStringLiteral("KARNO"))),
                                PlaceholderMerge::text(d.value(QStringLiteral("SNO"))),
                                PlaceholderMerge::text(d.value(QStringLiteral("TARIH"))),
                                d.value(QStringLiteral("OZET")).toString().simplified().left(120)));
    // This is asked each time the file dialog opens, so an edited TARIH or KARNO shows up in the
    // proposed name.
    container()->setFileName([this] {
        const db::DataSet &row = *m_source.decision;
        return DocumentContainer::decisionFileName(m_body.isCommittee(),
                                                   row.value(QStringLiteral("TARIH")),
                                                   row.value(QStringLiteral("KARNO")));
    });
    openDocument(stored);
    return true;
}

void DecisionEditor::editRow()
{
    m_source.decision->edit();
}

void DecisionEditor::textFormat()
{
    merge(MergeValues::fromRows(*m_source.decision, m_source.meetingNumber, m_source.attendance),
          PlaceholderMerge::Style::SingleScreen);
}

bool DecisionEditor::store(const QByteArray &value)
{
    db::DataSet &d = *m_source.decision;
    try {
        // The key is taken before edit(), so a row without one throws before it is put in edit
        // mode. Once the write succeeds, the new text becomes what asRead() gives the next store.
        const QVariantList k = key();
        d.edit();
        documentsOf(m_session, m_body).write(k, value, asRead());
        setAsRead(value);
    } catch (const db::DbError &e) {
        m_session.messages().error(this, e);
        return false;
    }
    // The committee's register posts the row itself.
    if (!m_body.isCommittee() && !d.post()) {
        m_session.messages().error(this, d.lastError(), d.lastErrorDetails());
        return false;
    }
    return true;
}

} // namespace mizro::documents
