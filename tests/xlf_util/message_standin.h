// A stand-in for the run frame's message routine that records what the store sends.
#pragma once
#include <string>
#include <vector>

struct SentMessage {
    int code;
    int interactive;
    std::vector<int> values; // the int values, as many as the message carries
};

// Messages sent since the last clear.
std::vector<SentMessage> &sent_messages();
