/*
 * The members are built in declaration order, so offscreen() sets the platform before
 * QApplication, and Flags then calls benchmark::Initialize on the arguments QApplication leaves.
 */
#include "formbench.h"

#include <benchmark/benchmark.h>

#include <cstdio>

FormBench::Flags::Flags(int &argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
}

int &FormBench::offscreen(int &argc)
{
    // Returns argc unchanged so it can sit inside the QApplication initializer.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return argc;
}

FormBench::FormBench(int &argc, char **argv, const char *name)
    : m_app(offscreen(argc), argv), m_flags(argc, argv), m_name(name)
{}

bool FormBench::signOn(const std::function<void(kvl::ComIF &)> &setUp)
{
    return m_services.connect(m_server.params(), setUp);
}

int FormBench::fail(const char *what) const
{
    std::fprintf(stderr, "%s: %s\n", m_name, what);
    return 1;
}
