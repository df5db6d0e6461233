/*
 * Turns a QTextDocument into a PDF, ODT or DOCX file. PDF goes straight to
 * DocumentPrinter::writePdf. The other two are written as a flat OpenDocument file into a
 * temporary directory, converted by a headless office process, and copied to the target through
 * QSaveFile. convert finds the program through officeProgram and runs it with runOffice. It
 * prefers a per-user profile guarded by a lock file and falls back to a throwaway one. Each run
 * outcome becomes an Error carrying the engine's output as details, and each expected output file
 * must exist and be non-empty.
 */
#include "documentexport.h"

#include "documentprinter.h"
#include "flatodtwriter.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <csignal>
#include <unistd.h>

namespace mizro::documents {

namespace {

// A cold start of the engine on a loaded machine takes many seconds.
constexpr int TimeoutMs = 180000;

QString failedText(DocumentExport::Format format)
{
    // For example, Docx gives "DOCX" followed by the sentence.
    return DocumentExport::formatName(format) + QStringLiteral(" dosyası yazılamadı.");
}

} // namespace

DocumentExport::Error::Error(const QString &text, const QString &details)
    : std::runtime_error(text.toStdString()), m_text(text), m_details(details)
{
}

QString DocumentExport::suffix(Format format)
{
    switch (format) {
    case Format::Odt:
        return QStringLiteral("odt");
    case Format::Docx:
        return QStringLiteral("docx");
    // Covers Pdf and any value outside the enum.
    default:
        return QStringLiteral("pdf");
    }
}

QString DocumentExport::formatName(Format format)
{
    return suffix(format).toUpper();
}

QString DocumentExport::officeProgram()
{
    const QString named = qEnvironmentVariable("MIZRO_SOFFICE");
    // A variable that is set but names no executable gives an empty result, so the office counts
    // as missing; there is no search on PATH in that case.
    if (!named.isEmpty())
        return QFileInfo(named).isExecutable() ? named : QString();
    // Without the variable, soffice is looked up on PATH first, then libreoffice.
    QString program = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (program.isEmpty())
        program = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    return program;
}

QString DocumentExport::officeMissingText()
{
    return QStringLiteral("ODT ve DOCX için LibreOffice Writer gerekir; bu bilgisayarda kurulu "
                          "değil. Sistem yöneticiniz \"libreoffice-writer-nogui\" paketini "
                          "kurduğunda bu biçimler de sunulur. PDF her zaman yazılabilir.");
}

namespace {

struct Run {
    // Failed is the default, and it stays for a process that crashed or exited with a non-zero
    // code.
    enum Outcome { Done, TimedOut, NotStarted, Failed } outcome = Failed;
    QString output;
};

Run runOffice(const QString &program, const QString &profile, const QStringList &arguments)
{
    QProcess process;
    process.setProgram(program);
    // The profile is passed as a fully encoded file URL, so spaces and other special characters in
    // the path survive.
    process.setArguments(QStringList{QStringLiteral("-env:UserInstallation=") +
                                     QUrl::fromLocalFile(profile).toString(QUrl::FullyEncoded)} +
                         arguments);
    // Merged channels put the engine's error messages into the same output that becomes the error
    // details.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // A group of its own: the engine's own process goes too when the
    // starter is stopped.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    process.start();
    timer.start(TimeoutMs);
    // A process that is no longer running right after start skips the loop. Otherwise the loop
    // runs, ignoring user input, until the process finishes, reports an error, or the timer fires.
    if (process.state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    Run run;
    // Still running here means the loop ended without the process finishing, as it does on the
    // timeout. The whole group is killed and given five seconds to end.
    if (process.state() != QProcess::NotRunning) {
        ::kill(-pid_t(process.processId()), SIGKILL);
        process.waitForFinished(5000);
        run.outcome = Run::TimedOut;
    } else if (process.error() == QProcess::FailedToStart) {
        run.outcome = Run::NotStarted;
        run.output = program + QStringLiteral(": ") + process.errorString();
        return run;
    } else if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) {
        run.outcome = Run::Done;
    }
    // Whatever the process printed, trimmed, becomes the details of any error.
    run.output = QString::fromLocal8Bit(process.readAll()).trimmed();
    return run;
}

} // namespace

void DocumentExport::convert(const QStringList &inputs, const QString &filter,
                             const QString &outDir)
{
    const QString program = officeProgram();
    if (program.isEmpty())
        throw Error(officeMissingText());
    const QStringList arguments =
        QStringList{QStringLiteral("--headless"),   QStringLiteral("--norestore"),
                    QStringLiteral("--nologo"),     QStringLiteral("--nolockcheck"),
                    QStringLiteral("--convert-to"), filter,
                    QStringLiteral("--outdir"),     outDir} +
        inputs;
    // A profile of our own, never the clerk's office settings. The one kept
    // per user spares the engine its first-start work (about a second); an
    // export meanwhile (another window, mizro-admin) takes a fresh one, and
    // so does a retry after a failure, the kept one being dropped.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QString kept = cache + QStringLiteral("/mizro/office-profile");
    // keeps is false when there is no cache location or its directory cannot be made; in that case
    // only a fresh profile is used.
    const bool keeps = !cache.isEmpty() && QDir().mkpath(QFileInfo(kept).path());
    QLockFile lock(kept + QStringLiteral(".lock"));
    Run run;
    bool tried = false;
    // tryLock(0) never waits: while another export holds the kept profile, this run takes a fresh
    // one.
    if (keeps && lock.tryLock(0)) {
        tried = true;
        run = runOffice(program, kept, arguments);
        // A failed or timed-out run deletes the kept profile, so the next export builds it again
        // from scratch.
        if (run.outcome == Run::Failed || run.outcome == Run::TimedOut)
            QDir(kept).removeRecursively();
        lock.unlock();
    }
    // Only a plain failure, or having no kept profile, leads to a run on a fresh profile. A
    // timeout or a start failure on the kept one is not retried.
    if (!tried || run.outcome == Run::Failed) {
        // The temporary profile is deleted when this block ends; run keeps the outcome.
        QTemporaryDir fresh;
        if (!fresh.isValid())
            throw Error(QStringLiteral("Geçici klasör açılamadı."), fresh.errorString());
        run = runOffice(program, fresh.path(), arguments);
    }
    switch (run.outcome) {
    case Run::TimedOut:
        throw Error(QStringLiteral("LibreOffice Writer belgeyi zamanında dönüştüremedi."),
                    run.output);
    case Run::NotStarted:
        throw Error(QStringLiteral("LibreOffice Writer başlatılamadı."), run.output);
    case Run::Failed:
        throw Error(QStringLiteral("LibreOffice Writer belgeyi dönüştüremedi."), run.output);
    case Run::Done:
        break;
    }
    // The output suffix is the filter up to its first colon, so "docx:MS Word 2007 XML" gives
    // "docx".
    const QString target = filter.section(QLatin1Char(':'), 0, 0);
    for (const QString &input : inputs) {
        // The engine keeps each input's base name, so "karar.fodt" is expected back as
        // "karar.docx".
        const QString out =
            QDir(outDir).filePath(QFileInfo(input).completeBaseName() + QLatin1Char('.') + target);
        // A missing or empty output fails even after a zero exit code. When there is no engine
        // output, the details name the file instead.
        if (!QFileInfo(out).isFile() || QFileInfo(out).size() == 0)
            throw Error(QStringLiteral("LibreOffice Writer belgeyi dönüştüremedi."),
                        run.output.isEmpty() ? out : run.output);
    }
}

void DocumentExport::write(const QTextDocument &document, const PageSetup &page, Format format,
                           const QString &path)
{
    if (format == Format::Pdf) {
        // PDF needs no office engine.
        if (!DocumentPrinter::writePdf(document, page, path))
            throw Error(QStringLiteral("PDF dosyası yazılamadı: ") + path);
        return;
    }
    if (!officeAvailable())
        throw Error(officeMissingText());
    QTemporaryDir work;
    if (!work.isValid())
        throw Error(failedText(format), work.errorString());
    // The flat OpenDocument source is the input the engine converts.
    const QString source = work.filePath(QStringLiteral("karar.fodt"));
    {
        QFile f(source);
        // The file is closed when this block ends, before the engine reads it.
        if (!f.open(QIODevice::WriteOnly) || f.write(FlatOdtWriter::write(document, page)) < 0)
            throw Error(failedText(format), f.errorString());
    }
    const QString outDir = work.filePath(QStringLiteral("out"));
    // A separate output directory, so the converted file cannot collide with the source's name.
    QDir().mkpath(outDir);
    try {
        convert({source},
                format == Format::Docx ? QStringLiteral("docx:MS Word 2007 XML")
                                       : QStringLiteral("odt:writer8"),
                outDir);
    } catch (const Error &e) {
        // The message gains the format's name in front, and the engine's details are kept.
        throw Error(failedText(format) + QLatin1Char(' ') + e.text(), e.details());
    }
    QFile made(QDir(outDir).filePath(QStringLiteral("karar.") + suffix(format)));
    QSaveFile target(path);
    // QSaveFile replaces the target only on commit, so a failure at any step here leaves a file
    // already at the path as it was.
    if (!made.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly) ||
        target.write(made.readAll()) < 0 || !target.commit())
        throw Error(failedText(format) + QLatin1Char(' ') + path, target.errorString());
}

} // namespace mizro::documents
