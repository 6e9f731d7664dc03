// "群发" to 200 stations listening on loopback addresses, through the chat room's button (the
// user list read from the server, one sender per addressee), against a plain loop of
// QUdpSocket::writeDatagram to the same 200 destinations. Both count until all 200 datagrams
// have been received. Then a burst of 2,000 datagrams from one sender to the room's own
// listener: how many reach the log (all must) and the time to the last one, against a bare
// socket with the same receive buffer read after the same burst.

#include "CommonInterfaceRealization.h"
#include "UM_Common.h"
#include "U_UDP_ChatRoom.h"
#include "UniIterfaceRealization.h"
#include "chatdatagram.h"
#include "formbench.h"
#include "ratioprint.h"
#include "unistate.h"
#include "utf16text.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QUdpSocket>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int Stations = 200;
// Datagrams in each burst; the room benchmark fails an iteration unless its log reaches this
// count.
constexpr int Burst = 2000;
// The room's own listener address: main sets KVL_LOCAL_IP to the same value, and the room burst is
// sent here.
const QString RoomAddress = QStringLiteral("127.0.0.1");
// A different loopback address lets the bare socket bind the same Port beside the room.
const QString BareAddress = QStringLiteral("127.0.0.2");
// Shared by the room, the bare socket and all 200 stations, each on its own address.
constexpr quint16 Port = 5090;
const QString Text = QStringLiteral("下午三点在北门检录，请各队领队准时到场。");

// Station i listens on a separate loopback address whose last part is i + 1, so stations 0 to 199
// end in 1 to 200.
QString stationAddress(int i)
{
    return QStringLiteral("127.0.1.%1").arg(i + 1);
}

// Padded to three digits: station 0 is 参赛单位001 and station 199 is 参赛单位200.
QString stationName(int i)
{
    return QStringLiteral("参赛单位%1").arg(i + 1, 3, 10, QLatin1Char('0'));
}

bool loadStations()
{
    QString rows;
    // The multi-argument arg fills %1 to %4 (a leading comma for every row but the first, the id,
    // the name, the address) and the second arg fills %5 with Port; the id is the address with its
    // dots removed, distinct for each station because only the last part differs.
    for (int i = 0; i < Stations; ++i)
        rows += QStringLiteral("%1(%2,'','%3','%4',%5)")
                    .arg(i ? QStringLiteral(",") : QString(), stationAddress(i).remove('.'),
                         stationName(i), stationAddress(i))
                    .arg(Port);
    // A kvl_dict row holding Port is written first; the 200 user rows follow in one statement, and
    // only if that write succeeded.
    return kvl::G_UniDataIF->DoSQL(
               kvl::u16(QStringLiteral("INSERT INTO kvl_dict (category, code, lemma, memo) VALUES "
                                       "('系统参数', 'kvl_sys_cs@1', '%1', '')")
                            .arg(Port))) &&
           kvl::G_UniDataIF->DoSQL(kvl::u16(
               QStringLiteral("INSERT INTO KVL_MesUser (FN_ID,FC_Group,FC_Name,FC_IP,FN_Port) "
                              "VALUES ") +
               rows));
}

// One datagram at every station; false when one is missing or wrong.
bool receiveAll(std::vector<std::unique_ptr<QUdpSocket>> &stations)
{
    // ok collects mismatches instead of returning, so every station's datagram is still read and
    // none is left over for the next round.
    bool ok = true;
    for (int i = 0; i < Stations; ++i) {
        QUdpSocket &s = *stations[size_t(i)];
        // A station with nothing pending gets up to two seconds; a datagram still missing then
        // ends the check with false.
        if (!s.hasPendingDatagrams() && !s.waitForReadyRead(2000))
            return false;
        const QByteArray got = s.receiveDatagram().data();
        // Each station must receive the payload carrying its own name, so a datagram that reaches
        // the wrong station fails the check.
        ok = ok && got == kvl::chat::encodePayload(kvl::chat::chatPayload(stationName(i), Text));
    }
    return ok;
}

// Every datagram of the burst, as fast as one socket takes them.
void sendBurst(QUdpSocket &sender, const std::vector<QByteArray> &datagrams, const QHostAddress &to)
{
    for (const QByteArray &d : datagrams) {
        // writeDatagram returns -1 when the write fails; retrying after a yield means no datagram
        // of the burst is dropped on the sending side.
        while (sender.writeDatagram(d, to, Port) < 0)
            QThread::yieldCurrentThread();
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Set before the bench and the room start, to the same address the room burst targets.
    qputenv("KVL_LOCAL_IP", "127.0.0.1");
    FormBench bench(argc, argv, "bench_chat");
    if (!bench.running())
        return bench.fail("the private server did not start");
    kvl::G_ComIF = kvl::ComPtr<kvl::ComIF>(new kvl::TCommonData);
    kvl::G_ComIF->Setstring(u"江城市第一中学", 6);
    kvl::G_UniDataIF = kvl::ComPtr<kvl::UniDataIF>(new kvl::TUniData);
    kvl::uniState().com = kvl::G_ComIF.get();
    if (!kvl::ConnectUni(kvl::G_UniDataIF.get(), bench.params()) || !loadStations())
        return bench.fail("the stations could not be written");
    std::vector<std::unique_ptr<QUdpSocket>> stations;
    // All 200 stations are bound before the room starts; any bind failure ends main with 1.
    for (int i = 0; i < Stations; ++i) {
        stations.push_back(std::make_unique<QUdpSocket>());
        if (!stations.back()->bind(QHostAddress(stationAddress(i)), Port)) {
            std::fprintf(stderr, "bench_chat: station %d could not listen\n", i + 1);
            return 1;
        }
    }
    int status = 0;
    {
        kvl::TF_UDP_ChatRoom room;
        room.EnterRoom();
        auto *input = room.findChild<QPlainTextEdit *>(QStringLiteral("MXX_cxMemo2"));
        auto *groupSend = room.findChild<QPushButton *>(QStringLiteral("MXX_QFButton"));
        // A missing widget or a room whose chat did not come on fails the run before any benchmark
        // is registered.
        if (!room.chatOn() || !input || !groupSend)
            return bench.fail("the chat room did not start");

        benchmark::RegisterBenchmark("GroupSend200",
                                     [&](benchmark::State &state) {
                                         for (auto _ : state) {
                                             // Setting the text stays out of the timing; the time
                                             // covers the click and the receipt and check of all
                                             // 200 datagrams.
                                             state.PauseTiming();
                                             input->setPlainText(Text);
                                             state.ResumeTiming();
                                             groupSend->click();
                                             if (!receiveAll(stations))
                                                 state.SkipWithError("a datagram is missing");
                                         }
                                         state.counters["datagrams"] = Stations;
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(2.0);
        // The part of the group send that reads the user list from the server.
        benchmark::RegisterBenchmark("UserList200",
                                     [&](benchmark::State &state) {
                                         // RefreshRoom(2) alone, so the user-list read can be set
                                         // against the same writeDatagram baseline.
                                         for (auto _ : state)
                                             room.RefreshRoom(2);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(1.0);
        QUdpSocket client;
        // Payloads and destinations are built once here, so the loop baseline times only sending
        // and receiving.
        std::vector<QByteArray> payloads;
        for (int i = 0; i < Stations; ++i)
            payloads.push_back(
                kvl::chat::encodePayload(kvl::chat::chatPayload(stationName(i), Text)));
        std::vector<QHostAddress> destinations;
        for (int i = 0; i < Stations; ++i)
            destinations.emplace_back(stationAddress(i));
        // The burst: until the log holds all of it, or a second passes without a new one.
        std::vector<QByteArray> burst;
        // The index appended to the text makes all 2,000 payloads differ, while every one carries
        // the same sender name.
        for (int i = 0; i < Burst; ++i)
            burst.push_back(kvl::chat::encodePayload(kvl::chat::chatPayload(
                QStringLiteral("江城市第一中学"), Text + QString::number(i))));
        auto *clear = room.findChild<QPushButton *>(QStringLiteral("qksx_Button"));
        // Least log count over all iterations; it starts at Burst, so a run with no loss reports
        // 2000.
        qint64 leastArrived = Burst;
        // One sender socket serves both bursts, so the room and the bare socket get the same
        // traffic from the same source.
        QUdpSocket burstSender;
        benchmark::RegisterBenchmark(
            "Burst2000ToTheRoom",
            [&](benchmark::State &state) {
                for (auto _ : state) {
                    state.PauseTiming();
                    // Clicked with timing paused, so that logEntries counts from the state this
                    // button leaves.
                    clear->click();
                    state.ResumeTiming();
                    sendBurst(burstSender, burst, QHostAddress(RoomAddress));
                    QElapsedTimer quiet;
                    quiet.start();
                    qsizetype seen = 0;
                    // Each new entry restarts the quiet timer, so the wait ends when the log holds
                    // Burst entries or one second after the last arrival; with loss, that trailing
                    // second is inside the time.
                    while (room.logEntries() < Burst && quiet.elapsed() < 1000) {
                        // No event loop runs during the benchmark, so events are processed here
                        // for the room to take in its datagrams.
                        QCoreApplication::processEvents();
                        if (room.logEntries() != seen) {
                            seen = room.logEntries();
                            quiet.restart();
                        }
                    }
                    leastArrived = std::min<qint64>(leastArrived, room.logEntries());
                    if (room.logEntries() < Burst)
                        state.SkipWithError("datagrams of the burst were lost");
                }
                state.counters["arrived"] = double(leastArrived);
            })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(2.0);
        QUdpSocket bare;
        if (!bare.bind(QHostAddress(BareAddress), Port))
            return bench.fail("the bare socket could not listen");
        // Four MiB of receive buffer; the 64 KiB read buffer below holds any UDP datagram.
        bare.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4 * 1024 * 1024);
        QByteArray buffer(65536, '\0');
        benchmark::RegisterBenchmark(
            "Burst2000BareSocket",
            [&](benchmark::State &state) {
                for (auto _ : state) {
                    sendBurst(burstSender, burst, QHostAddress(BareAddress));
                    int got = 0;
                    // The outer loop waits up to a second for more data and the inner one drains
                    // what is pending; reading stops at Burst or after a second without any.
                    while (got < Burst &&
                           (bare.hasPendingDatagrams() || bare.waitForReadyRead(1000))) {
                        while (bare.hasPendingDatagrams() &&
                               bare.readDatagram(buffer.data(), buffer.size()) >= 0)
                            ++got;
                    }
                    if (got < Burst)
                        state.SkipWithError("the bare socket lost datagrams");
                }
            })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(2.0);
        benchmark::RegisterBenchmark(
            "WriteDatagramLoop200",
            [&](benchmark::State &state) {
                for (auto _ : state) {
                    // The result of writeDatagram is not checked; receiveAll decides whether all
                    // 200 arrived intact.
                    for (int i = 0; i < Stations; ++i)
                        client.writeDatagram(payloads[size_t(i)], destinations[size_t(i)], Port);
                    if (!receiveAll(stations))
                        state.SkipWithError("a datagram is missing");
                }
                state.counters["datagrams"] = Stations;
            })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(2.0);

        // Keeps each benchmark's adjusted real time by name prefix; failed runs are skipped and
        // leave 0, and any other name, here UserList200, lands in list.
        struct Collect final : benchmark::ConsoleReporter
        {
            double chat = 0, loop = 0, list = 0, burst = 0, bare = 0;
            void ReportRuns(const std::vector<Run> &runs) override
            {
                ConsoleReporter::ReportRuns(runs);
                for (const Run &r : runs) {
                    if (r.run_type != Run::RT_Iteration || r.error_occurred)
                        continue;
                    const double t = r.GetAdjustedRealTime();
                    if (r.benchmark_name().rfind("GroupSend", 0) == 0)
                        chat = t;
                    else if (r.benchmark_name().rfind("Burst2000ToTheRoom", 0) == 0)
                        burst = t;
                    else if (r.benchmark_name().rfind("Burst2000Bare", 0) == 0)
                        bare = t;
                    else if (r.benchmark_name().rfind("WriteDatagram", 0) == 0)
                        loop = t;
                    else
                        list = t;
                }
            }
        } reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        // Both ratios need the group send and loop times; if either run failed, the exit status is
        // 1.
        if (reporter.chat > 0 && reporter.loop > 0) {
            std::printf("Chat group send as ratios (same run):\n");
            kvlbench::printRatio("群发 / writeDatagram", reporter.chat / reporter.loop, 3);
            kvlbench::printRatio("user list / writeDatagram", reporter.list / reporter.loop);
        } else {
            status = 1;
        }
        // Printed in every case; leastArrived stays at Burst if the room burst never ran.
        std::printf("Burst of %d datagrams from one sender: %lld arrived in the log (least of all "
                    "runs)\n",
                    Burst, static_cast<long long>(leastArrived));
        if (reporter.burst > 0 && reporter.bare > 0) {
            std::printf("  time to the last one: %.2f ms (bare socket %.2f ms)\n", reporter.burst,
                        reporter.bare);
            kvlbench::printRatio("burst / bare socket", reporter.burst / reporter.bare);
        }
        // Any run that lost part of the burst makes the exit status 1.
        if (leastArrived < Burst)
            status = 1;
    }
    // Released after the room's scope has ended, so the room is gone before the data interface is
    // freed.
    kvl::G_UniDataIF->UniFree();
    kvl::G_UniDataIF.reset();
    kvl::G_ComIF.reset();
    return status;
}
