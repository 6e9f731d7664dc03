#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace kvl {

// The constants that every program of the system must share to read what another wrote: the
// two scrambling keys, the closed form of the store header and the ANSI code page. Built-in
// defaults; an installation may override them in System/kvlsys.ini of the program folder.
struct CommonSettings
{
    std::int32_t scrambleKey1 = 0; // five decimal digits: kind 1
    std::int32_t scrambleKey2 = 0; // six decimal digits: every other kind
    QByteArray closedHeader;       // 16 bytes written over a store at rest
    QString ansiCodePage;          // how texts become bytes before scrambling
    int ftpPort = 21;              // the documents server's port

    static CommonSettings builtIn();
    // builtIn() with the valid values of the ini file applied; a missing file or key, or a
    // value of the wrong form, keeps the default.
    static CommonSettings load(const QString &iniPath);
    // load() of System/kvlsys.ini in the running program's folder.
    static CommonSettings forProgram();

    // The open form: a Jet 4 database header.
    static QByteArray openHeader();
};

} // namespace kvl
