#pragma once

#include "benchserver.h"
#include "benchservices.h"
#include "dialogs.h"

#include <QApplication>

#include <functional>

// The frame of a benchmark driving the program's windows: an offscreen application, the
// benchmark flags, dialogs that answer by themselves (no box may wait for a click) and a
// private server; signOn connects the services to it. Torn down in reverse order.
class FormBench final
{
public:
    // `name` heads the messages of fail(), e.g. "bench_athreg".
    FormBench(int &argc, char **argv, const char *name);
    FormBench(const FormBench &) = delete;
    FormBench &operator=(const FormBench &) = delete;

    bool running() const { return m_server.running(); }
    const kvl::MySqlParams &params() const { return m_server.params(); }
    QApplication &app() { return m_app; }
    kvl::ScriptedDialogs &dialogs() { return m_dialogs; }

    // The services connected to the private server, G_ComIF given to `setUp` first.
    bool signOn(const std::function<void(kvl::ComIF &)> &setUp = {});

    // "<name>: <what>" on stderr; 1, for main to return.
    int fail(const char *what) const;

private:
    struct Flags
    {
        Flags(int &argc, char **argv);
    };

    static int &offscreen(int &argc);

    QApplication m_app;
    Flags m_flags; // after the application has taken its own arguments
    kvl::ScriptedDialogs m_dialogs;
    BenchServer m_server;
    BenchServices m_services;
    const char *m_name;
};
