// Stand-in for xlfui_processMessage: records the code, the interactive flag and the int values
// of the store's messages 31016 (one value) and 31017 (three values).
#include <stdarg.h>

#include "message_standin.h"

std::vector<SentMessage> &sent_messages()
{
    static std::vector<SentMessage> all;
    return all;
}

extern "C" int xlfui_processMessage(int code, int interactive, ...)
{
    SentMessage m{code, interactive, {}};
    int n = code == 31016 ? 1 : code == 31017 ? 3 : 0;
    va_list ap;
    va_start(ap, interactive);
    for (int i = 0; i < n; ++i) m.values.push_back(va_arg(ap, int));
    va_end(ap);
    sent_messages().push_back(m);
    return 0;
}
