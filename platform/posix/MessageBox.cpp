/*
 * Message boxes become text handed to a replaceable sink, which at first writes UTF-8 to standard
 * error. One mutex guards the sink, and each message box works on its own copy of it.
 */
#include "platform/MessageBox.h"

#include "platform/TextCodec.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace {

void WriteToStandardError(const std::string& text) {
    std::string line = Cp932ToUtf8(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

struct SinkHolder {
    std::mutex mutex;
    MessageBoxSink sink = WriteToStandardError;
};

SinkHolder& Holder() {
    static SinkHolder holder;
    return holder;
}

} // namespace

MessageBoxSink SetMessageBoxSink(MessageBoxSink sink) {
    SinkHolder& holder = Holder();
    std::lock_guard lock(holder.mutex);
    return std::exchange(holder.sink, std::move(sink));
}

int AfxMessageBox(const std::string& text) {
    MessageBoxSink sink;
    {
        // Called outside the lock, so a sink may install another sink.
        SinkHolder& holder = Holder();
        std::lock_guard lock(holder.mutex);
        sink = holder.sink;
    }
    // SetMessageBoxSink accepts an empty sink; the message then goes to standard error.
    if (sink)
        sink(text);
    else
        WriteToStandardError(text);
    return 1; // IDOK
}
