#pragma once

#include "platform/LargeBuffer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CByteHistogram;

// The windows of a target read piece by piece: each window is its chunk and the overlap
// after it. While the caller works on the window it loaded (a search, a digest), the
// window it expects next is read on a thread of its own, so that copying the target out
// of the system's cache runs beside the work instead of before it. Where the work is
// lighter than the copy, the windows expected next are read beside the one loaded
// instead, each on a reading thread of its own: several cores copy at once.
class CTargetWindows {
public:
    // Fills buffer with the count bytes from offset on; raises whatever the source
    // raises when it cannot. Called from several threads at once when reading ahead.
    using ReadFunction = std::function<void(uint64_t offset, unsigned char* buffer, size_t count)>;
    // Work on a window just read, on the thread that read it.
    using WindowWork = std::function<void(const unsigned char* window, uint64_t length)>;
    // The work for the window at next, read beside by the reading thread numbered reader.
    using PrepareWork = std::function<WindowWork(unsigned reader, uint64_t next)>;

    // readers: how many reading threads LoadBeside may use (ReadAhead uses the first);
    // none when readAhead is false.
    CTargetWindows(uint64_t size, uint64_t chunk, uint64_t overlap, const ReadFunction& read,
                   bool readAhead, unsigned readers = 1);
    ~CTargetWindows();
    CTargetWindows(const CTargetWindows&) = delete;
    CTargetWindows& operator=(const CTargetWindows&) = delete;

    uint64_t Chunk() const { return m_chunk; }
    // Bytes of the window at base: its chunk and the overlap after it, as far as the
    // target goes.
    uint64_t Length(uint64_t base) const;

    // The window at base, valid until the next Load; raises what the read raised.
    const unsigned char* Load(uint64_t base);
    // The window the last Load or LoadBeside returned.
    const unsigned char* Loaded() const { return m_buffers[m_front]; }
    // The same, but when the window at base was not read ahead, the windows at nexts
    // (guesses, as for ReadAhead; as many as there are readers) are read on the reading
    // threads while this one is read here, for the Loads after this one. Then prepare,
    // if given, is called here first for each, once the reading threads are idle, and
    // the work it gives runs on that window there once it is read; what the work raises
    // counts as a failure to read the window. The work is over before the Load that
    // takes its window returns.
    const unsigned char* LoadBeside(uint64_t base, const std::vector<uint64_t>& nexts,
                                    const PrepareWork& prepare = nullptr);
    // Starts reading the window at base on the first reading thread. Only a guess: a
    // window read ahead and never loaded is dropped, and a failure to read it counts
    // only when it is loaded.
    void ReadAhead(uint64_t base);

    // The reading thread whose window the last Load returned, or -1 when it was read
    // there.
    int LastReader() const { return m_lastReader; }
    // How long the last Load waited for a reading thread to finish: long where the
    // system gave that thread no processor.
    std::chrono::steady_clock::duration LastWait() const { return m_lastWait; }

    // Byte rates sampled from the first window loaded, taken when first asked for
    // (after a Load): the rates only steer a search's speed.
    const CByteHistogram* Histogram();

private:
    // A reading thread and its request: asked runs ahead of answered while it reads. The
    // counts are changed under the mutex and may be read without it.
    struct CReader {
        std::atomic<uint64_t> asked{0};
        std::atomic<uint64_t> answered{0};
        uint64_t base = 0;
        int buffer = -1; // the buffer it reads into, while it holds a window not yet loaded
        WindowWork work;
        std::exception_ptr failure;
        std::thread thread;
        bool Idle() const { return answered == asked; }
    };

    // Takes the window at base from the reading thread that read it, if one did; raises
    // what reading it raised. Else drops what the reading threads read.
    bool TakeReadAhead(uint64_t base);
    // Asks a reading thread, idle and holding nothing, for the window at base.
    // Returns false when no thread was to be had for it.
    bool Request(CReader& reader, uint64_t base, size_t buffer, bool beside, WindowWork work);
    unsigned char* Buffer(size_t which);
    // Waits until every reading thread is idle, and drops what they hold.
    void DropAll(std::unique_lock<std::mutex>& lock);
    void ReadAheadLoop(CReader& reader);

    uint64_t m_size;
    uint64_t m_chunk;
    uint64_t m_overlap;
    const ReadFunction& m_read;
    // A buffer for the window loaded and one for each reading thread, one after the
    // other.
    size_t m_bufferCount;
    CLargeBuffer m_memory;
    std::vector<unsigned char*> m_buffers;
    size_t m_front = 0; // the buffer Load returned last
    uint64_t m_frontLength = 0;
    bool m_loaded = false;
    int m_lastReader = -1;
    std::chrono::steady_clock::duration m_lastWait{};
    std::unique_ptr<CByteHistogram> m_histogram;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Whether the last windows asked for are read beside one being read here: then each
    // thread expects the others within microseconds.
    std::atomic<bool> m_beside{false};
    std::atomic<bool> m_stop{false};
    std::vector<std::unique_ptr<CReader>> m_readers;
};
