#pragma once

#include "mysqlconnection.h"
#include "unknown.h"

#include <memory>

namespace kvl {

class ADODataIF;
class ComIF;
class DataSet;

// What the MySQL service shares across the process: the one connection, the shared query
// (the open result of the last OpenUniQuery), the connection parameters and the references
// that ConnUni takes and keeps until the program ends.
struct UniState
{
    std::unique_ptr<MySqlConnection> connection;
    std::unique_ptr<DataSet> query;
    MySqlParams params;
    // The open transaction is gone at the server (its session lost, or rolled back as a
    // deadlock victim): calls fail with this error until it is ended or begun anew; 0 none.
    int transactionEnded = 0;
    // The first error a call met inside the open transaction; 0 none.
    int transactionError = 0;

    ComIF *com = nullptr;     // the common services: sign-on state, SQL texts, messages
    ADODataIF *ado = nullptr; // the configuration store with the connection parameters
    ComPtr<IUnknownIF> comRef;
    ComPtr<IUnknownIF> uniRef;
    ComPtr<IUnknownIF> adoRef;

    UniState();
    ~UniState();
    UniState(const UniState &) = delete;
    UniState &operator=(const UniState &) = delete;
};

UniState &uniState();

} // namespace kvl
