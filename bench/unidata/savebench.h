#pragma once

#include "mysqlconnection.h"

#include <QByteArray>
#include <QTemporaryFile>

#include <functional>
#include <string>

// A form's save of `rows` marked rows, "FormSave<rows>", against the mariadb client running
// the same statements from a file, "MariadbClientSave<rows>". Both are registered with Google
// Benchmark at once and must run while this object lives.
class SaveBenchmarks final
{
public:
    struct Form
    {
        std::function<void()> mark; // untimed: the rows marked for the next save
        std::function<bool()> save; // timed: the save; false when it failed
    };

    SaveBenchmarks(const kvl::MySqlParams &params, int rows, const QByteArray &script, Form form);
    SaveBenchmarks(const SaveBenchmarks &) = delete;
    SaveBenchmarks &operator=(const SaveBenchmarks &) = delete;

    std::string formName() const;
    std::string clientName() const;

private:
    kvl::MySqlParams m_params;
    int m_rows;
    QTemporaryFile m_script;
    Form m_form;
};
