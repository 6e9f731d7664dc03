// "群发" to 200 stations listening on loopback addresses, through the chat room's button (the
// user list read from the server, one sender per addressee), against a plain loop of
// QUdpSocket::writeDatagram to the same 200 destinations. Both count until all 200 datagrams
// have been received.

#include "CommonInterfaceRealization.h"
#include "UM_Common.h"
#include "U_UDP_ChatRoom.h"
#include "UniIterfaceRealization.h"
#include "benchserver.h"
#include "chatdatagram.h"
#include "dialogs.h"
#include "ratioprint.h"
#include "unistate.h"
#include "utf16text.h"

#include <QApplication>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUdpSocket>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int Stations = 200;
constexpr quint16 Port = 5090;
const QString Text = QStringLiteral("下午三点在北门检录，请各队领队准时到场。");

QString stationAddress(int i)
{
    return QStringLiteral("127.0.1.%1").arg(i + 1);
}

QString stationName(int i)
{
    return QStringLiteral("参赛单位%1").arg(i + 1, 3, 10, QLatin1Char('0'));
}

bool loadStations()
{
    QString rows;
    for (int i = 0; i < Stations; ++i)
        rows += QStringLiteral("%1(%2,'','%3','%4',%5)")
                    .arg(i ? QStringLiteral(",") : QString(), stationAddress(i).remove('.'),
                         stationName(i), stationAddress(i))
                    .arg(Port);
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
    bool ok = true;
    for (int i = 0; i < Stations; ++i) {
        QUdpSocket &s = *stations[size_t(i)];
        if (!s.hasPendingDatagrams() && !s.waitForReadyRead(2000))
            return false;
        const QByteArray got = s.receiveDatagram().data();
        ok = ok && got == kvl::chat::encodePayload(kvl::chat::chatPayload(stationName(i), Text));
    }
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("KVL_LOCAL_IP", "127.0.0.1");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    kvl::ScriptedDialogs dialogs;
    BenchServer server;
    if (!server.running()) {
        std::fprintf(stderr, "bench_chat: the private server did not start\n");
        return 1;
    }
    kvl::G_ComIF = kvl::ComPtr<kvl::ComIF>(new kvl::TCommonData);
    kvl::G_ComIF->Setstring(u"江城市第一中学", 6);
    kvl::G_UniDataIF = kvl::ComPtr<kvl::UniDataIF>(new kvl::TUniData);
    kvl::uniState().com = kvl::G_ComIF.get();
    if (!kvl::ConnectUni(kvl::G_UniDataIF.get(), server.params()) || !loadStations()) {
        std::fprintf(stderr, "bench_chat: the stations could not be written\n");
        return 1;
    }
    std::vector<std::unique_ptr<QUdpSocket>> stations;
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
        if (!room.chatOn() || !input || !groupSend) {
            std::fprintf(stderr, "bench_chat: the chat room did not start\n");
            return 1;
        }

        benchmark::RegisterBenchmark("GroupSend200",
                                     [&](benchmark::State &state) {
                                         for (auto _ : state) {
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
                                         for (auto _ : state)
                                             room.RefreshRoom(2);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(1.0);
        QUdpSocket client;
        std::vector<QByteArray> payloads;
        for (int i = 0; i < Stations; ++i)
            payloads.push_back(
                kvl::chat::encodePayload(kvl::chat::chatPayload(stationName(i), Text)));
        std::vector<QHostAddress> destinations;
        for (int i = 0; i < Stations; ++i)
            destinations.emplace_back(stationAddress(i));
        benchmark::RegisterBenchmark(
            "WriteDatagramLoop200",
            [&](benchmark::State &state) {
                for (auto _ : state) {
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

        struct Collect final : benchmark::ConsoleReporter
        {
            double chat = 0, loop = 0, list = 0;
            void ReportRuns(const std::vector<Run> &runs) override
            {
                ConsoleReporter::ReportRuns(runs);
                for (const Run &r : runs) {
                    if (r.run_type != Run::RT_Iteration || r.error_occurred)
                        continue;
                    const double t = r.GetAdjustedRealTime();
                    if (r.benchmark_name().rfind("GroupSend", 0) == 0)
                        chat = t;
                    else if (r.benchmark_name().rfind("WriteDatagram", 0) == 0)
                        loop = t;
                    else
                        list = t;
                }
            }
        } reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        if (reporter.chat > 0 && reporter.loop > 0) {
            std::printf("Chat group send as ratios (same run):\n");
            kvlbench::printRatio("群发 / writeDatagram", reporter.chat / reporter.loop, 3);
            kvlbench::printRatio("user list / writeDatagram", reporter.list / reporter.loop);
        } else {
            status = 1;
        }
    }
    kvl::G_UniDataIF->UniFree();
    kvl::G_UniDataIF.reset();
    kvl::G_ComIF.reset();
    return status;
}
