#pragma once

#include "FtpClient.h"

#include <QString>

namespace meetdocs {

// What the operator was doing when the server or the network failed.
enum class FtpAction
{
    LogIn,
    List,
    NewFolder,
    Upload,
    Download,
    View,
    Delete
};

// The box text for a failed action, in the operator's words: what failed and on which file
// or folder, why, and what the operator can do; the server's own reply follows in brackets.
// `target` is the server path of the file or folder, `server` the server's address.
QString failureMessage(FtpAction action, const QString &target, const QString &server,
                       FtpClient::Failure failure, const QString &reply);

// The refusal of a name that the connection's encoding cannot carry, before anything is sent,
// naming those characters: a new folder's name, the name of a file to upload, or (any other
// action) a name read from the server that could not be read whole.
QString unsendableMessage(FtpAction action, const QString &name, const QString &characters,
                          const QString &encoding);

} // namespace meetdocs
