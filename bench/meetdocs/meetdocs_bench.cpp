// Building the documents tree of 2,000 entries in 200 folders against a Python ftplib walk
// doing the same CWD, LIST and NLST per folder; downloading a 50 MB file against the curl
// command. One local pyftpdlib server serves both sides in the same run.

#include "../ratioprint.h"
#include "CommonInterfaceRealization.h"
#include "F_Common.h"
#include "FtpClient.h"
#include "commonsettings.h"
#include "dialogs.h"
#include "meetdocs_Form.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using kvl::plugin::G_ComIF;

namespace {

// Loopback address the FTP server binds and both sides connect to.
const QString Host = QStringLiteral("127.0.0.71");
const QString User = QStringLiteral("bench");
const QString Password = QStringLiteral("bench-pass");
constexpr int TopFolders = 20, SubFolders = 9, FilesPerFolder = 9;
// Each of the 10 folders under a top name (itself and its 9 subfolders) counts once and holds 9
// files, so 20 × 10 × 10 = 2,000 entries.
constexpr int Entries = TopFolders * (1 + SubFolders) * (1 + FilesPerFolder) - 0;
// 52,428,800 bytes, exactly 50 of the 1 MiB blocks fillTree writes.
constexpr qint64 BigSize = 50 * 1024 * 1024;

QString source(const char *relative)
{
    // KVL_BENCH_SOURCE_DIR has to be a string literal macro from the build, joined to the path at
    // compile time.
    return QStringLiteral(KVL_BENCH_SOURCE_DIR "/") + QLatin1String(relative);
}

void fillTree(const QString &root)
{
    for (int t = 0; t < TopFolders; ++t) {
        const QString top = QStringLiteral("%1/组%2").arg(root).arg(t);
        // s = -1 stands for the top folder itself, so it gets its own nine files before its
        // subfolders.
        for (int s = -1; s < SubFolders; ++s) {
            const QString folder = s < 0 ? top : QStringLiteral("%1/sub%2").arg(top).arg(s);
            QDir().mkpath(folder);
            // Opening for writing creates each file empty.
            for (int f = 0; f < FilesPerFolder; ++f)
                QFile(QStringLiteral("%1/doc%2.txt").arg(folder).arg(f)).open(QIODevice::WriteOnly);
        }
    }
    QFile big(root + QStringLiteral("/big.bin"));
    big.open(QIODevice::WriteOnly);
    // A 1 MiB block filled with a computed byte pattern and written 50 times; BigSize being a
    // whole number of blocks makes the file exactly BigSize.
    QByteArray block(1024 * 1024, '\0');
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(i * 131 + 7);
    for (qint64 written = 0; written < BigSize; written += block.size())
        big.write(block);
}

// Counts every descendant of node, not node itself.
int countNodes(const QTreeWidgetItem *node)
{
    int n = node->childCount();
    for (int i = 0; i < node->childCount(); ++i)
        n += countNodes(node->child(i));
    return n;
}

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration)
                m_times[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nbench_meetdocs ratios:\n");
        ratio("tree / ftplib walk", "FormTree2000", "FtplibWalk2000", 1.5);
        ratio("download / curl", "FormDownload50MB", "CurlCommand50MB", 1.2);
    }

private:
    void ratio(const char *label, const std::string &ours, const std::string &base, double limit)
    {
        if (m_times.count(ours) && m_times.count(base) && m_times[base] > 0)
            kvlbench::printRatio(label, m_times[ours] / m_times[base], limit);
    }
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication is built, since the platform is chosen then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    kvl::ScriptedDialogs dialogs;

    QTemporaryDir work;
    const QString root = work.filePath(QStringLiteral("docs"));
    QDir().mkpath(root);
    fillTree(root);
    const QString ready = work.filePath(QStringLiteral("port"));
    // The server takes its data ports from a range of its own. Left to the kernel, a passive
    // port is searched for among ports still in TIME_WAIT from earlier listings (every listing
    // leaves one for a minute); after a few runs in a row half the ephemeral range is taken
    // and each EPSV answer waits milliseconds for that search, slowing whichever side runs
    // later.
    QProcess server;
    server.setStandardOutputFile(QProcess::nullDevice());
    server.setStandardErrorFile(QProcess::nullDevice());
    server.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-W"), QStringLiteral("ignore"), source("scripts/ftpserver.py"),
                  QStringLiteral("--host"), Host, QStringLiteral("--root"), root,
                  QStringLiteral("--ready"), ready, QStringLiteral("--user"), User,
                  QStringLiteral("--password"), Password, QStringLiteral("--passive-ports"),
                  QStringLiteral("61000-65535")});
    // The server writes its port into the ready file; polling every 50 ms up to 200 times allows
    // ten seconds.
    for (int i = 0; i < 200 && !QFile::exists(ready); ++i)
        QThread::msleep(50);
    QFile portFile(ready);
    if (!portFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bench_meetdocs: the FTP server did not start\n");
        return 1;
    }
    // An unreadable port parses as 0.
    const int port = portFile.readAll().trimmed().toInt();

    G_ComIF = kvl::ComPtr<kvl::ComIF>(new kvl::TCommonData(kvl::CommonSettings::builtIn()));
    {
        QWidget page;
        page.resize(1000, 700);
        auto *form = new Tmeetdocs_FM(&page);
        form->create();
        // The connection settings go straight into the form's fields, with FTPCS_OK set to true.
        form->S_FTPIP = Host;
        form->S_FTPUSER = User;
        form->S_FTPPSW = Password;
        form->FTPCS_OK = true;
        form->ftpPort = port;

        benchmark::RegisterBenchmark("FormTree2000",
                                     [&](benchmark::State &state) {
                                         for (auto _ : state) {
                                             form->RefreshTree();
                                             QTreeWidgetItem *top =
                                                 form->Directory_TreeView->topLevelItem(0);
                                             // 2,000 entries plus big.bin at the root make 2,001
                                             // descendants of the first top-level item.
                                             if (!top || countNodes(top) != Entries + 1)
                                                 state.SkipWithError("the tree is not whole");
                                         }
                                         state.counters["entries"] = Entries;
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(3.0);
        benchmark::RegisterBenchmark(
            "FtplibWalk2000",
            [&](benchmark::State &state) {
                for (auto _ : state) {
                    QProcess walk;
                    walk.start(QStringLiteral("/usr/bin/python3"),
                               {source("bench/meetdocs/ftplib_walk.py"), Host,
                                QString::number(port), User, Password, QStringLiteral("5")});
                    walk.waitForFinished(300000);
                    const QList<QByteArray> out = walk.readAllStandardOutput().trimmed().split(' ');
                    // The script prints a time and an entry count; the time goes to
                    // SetIterationTime, so Python's start-up is not counted, and a count other
                    // than 2,001 stops the benchmark.
                    if (out.size() != 2 || out[1].toInt() != Entries + 1) {
                        state.SkipWithError("the ftplib walk failed");
                        break;
                    }
                    state.SetIterationTime(out[0].toDouble());
                }
                state.counters["entries"] = Entries;
            })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->MinTime(3.0);
        // Both download benchmarks overwrite this same local file.
        const QString local = work.filePath(QStringLiteral("big.bin"));
        benchmark::RegisterBenchmark(
            "FormDownload50MB",
            [&](benchmark::State &state) {
                for (auto _ : state) {
                    // ConnectFtp and ChangeFtpDir run in every iteration, so their cost is part of
                    // each download's time.
                    if (!form->ConnectFtp() || !form->ChangeFtpDir(QStringLiteral("/")) ||
                        !form->ftp().download(QStringLiteral("big.bin"), local) ||
                        QFileInfo(local).size() != BigSize)
                        state.SkipWithError("the download failed");
                }
                // Gives the throughput column from 50 MiB per iteration.
                state.SetBytesProcessed(state.iterations() * BigSize);
            })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(3.0);
        // The command reads the account from a netrc file, off its command line.
        const QString netrc = work.filePath(QStringLiteral("netrc"));
        {
            // Written once before registration; the curl benchmark reads the same file in every
            // iteration.
            QFile f(netrc);
            f.open(QIODevice::WriteOnly);
            f.write(QStringLiteral("machine %1 login %2 password %3\n")
                        .arg(Host, User, Password)
                        .toUtf8());
        }
        benchmark::RegisterBenchmark(
            "CurlCommand50MB",
            [&](benchmark::State &state) {
                for (auto _ : state) {
                    QProcess curl;
                    // -sS silences progress output but still reports errors.
                    curl.start(QStringLiteral("curl"),
                               {QStringLiteral("-sS"), QStringLiteral("--netrc-file"), netrc,
                                QStringLiteral("-o"), local,
                                QStringLiteral("ftp://%1:%2/big.bin").arg(Host).arg(port)});
                    // A timeout, a non-zero exit or a short file marks the iteration as failed.
                    if (!curl.waitForFinished(300000) || curl.exitCode() != 0 ||
                        QFileInfo(local).size() != BigSize)
                        state.SkipWithError("the curl command failed");
                }
                state.SetBytesProcessed(state.iterations() * BigSize);
            })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(3.0);

        // Both sides meet a warm server: its first listings of fresh folders are slower.
        form->RefreshTree();
        // The same script with last argument 1, run once outside any timing.
        QProcess warm;
        warm.start(QStringLiteral("/usr/bin/python3"),
                   {source("bench/meetdocs/ftplib_walk.py"), Host, QString::number(port), User,
                    Password, QStringLiteral("1")});
        warm.waitForFinished(300000);

        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        // Shutdown runs before page and form leave scope; the registered lambdas reference them.
        benchmark::Shutdown();
    }
    // Services are released while the server still runs; killing it and waiting for its exit
    // leaves no process behind.
    kvl::plugin::releaseServices();
    server.kill();
    server.waitForFinished();
    return 0;
}
