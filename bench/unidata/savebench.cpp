/*
 * Registers two benchmarks for one row count with Google Benchmark as soon as it is constructed.
 * One is the form's save, timed while its row marking is paused; the other is the mariadb client
 * running the same statements from a temporary file. The lambdas capture this, so the object must
 * live until the benchmarks have run.
 */
#include "savebench.h"

#include "mariadbclient.h"

#include <benchmark/benchmark.h>

#include <utility>

SaveBenchmarks::SaveBenchmarks(const kvl::MySqlParams &params, int rows, const QByteArray &script,
                               Form form)
    : m_params(params), m_rows(rows), m_form(std::move(form))
{
    // The file is closed after writing so the client reads the whole script. The file stays on
    // disk until this object is destroyed.
    if (m_script.open()) {
        m_script.write(script);
        m_script.close();
    }
    // Wall time is measured because most of the work happens in the server and the client process,
    // not in this thread's CPU.
    benchmark::RegisterBenchmark(formName().c_str(),
                                 [this](benchmark::State &state) {
                                     for (auto _ : state) {
                                         // Each iteration marks the rows anew; pausing the timer
                                         // keeps that marking out of the measured time.
                                         state.PauseTiming();
                                         m_form.mark();
                                         state.ResumeTiming();
                                         if (!m_form.save())
                                             state.SkipWithError("the save failed");
                                     }
                                     // Reported alongside the time so runs of different sizes can
                                     // be compared.
                                     state.counters["rows"] = m_rows;
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(3.0);
    benchmark::RegisterBenchmark(clientName().c_str(),
                                 [this](benchmark::State &state) {
                                     for (auto _ : state)
                                         if (!runMariadbClient(m_params, m_script.fileName()))
                                             state.SkipWithError("the client failed");
                                     state.counters["rows"] = m_rows;
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(3.0);
}

std::string SaveBenchmarks::formName() const
{
    return "FormSave" + std::to_string(m_rows);
}

std::string SaveBenchmarks::clientName() const
{
    return "MariadbClientSave" + std::to_string(m_rows);
}
