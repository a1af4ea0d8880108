#pragma once
#include <QString>

// The unique ID of a message already found in this run.
struct KnownMessageId {
    QString Id;
};
