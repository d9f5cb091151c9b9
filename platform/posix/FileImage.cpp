#include "platform/FileImage.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The mapped images the bus-error handler answers for. A fixed table, so that the
// handler needs no lock and no allocation.
struct CGuardSlot {
    std::atomic<uintptr_t> begin{0};
    std::atomic<uintptr_t> end{0};
    std::atomic<int> lost{0};
};

constexpr int GUARD_SLOTS = 16;
CGuardSlot g_slots[GUARD_SLOTS];
std::atomic<uintptr_t> g_pageSize{4096};
// Bus errors are what the kernel raises; some tools that emulate the processor raise a
// segmentation fault instead, so both are answered.
struct sigaction g_previousBus;
struct sigaction g_previousSegv;
std::once_flag g_installed;

void PassOn(int signal, siginfo_t* info, void* context) {
    struct sigaction& previous = signal == SIGBUS ? g_previousBus : g_previousSegv;
    if (previous.sa_flags & SA_SIGINFO) {
        previous.sa_sigaction(signal, info, context);
        return;
    }
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
        return;
    }
    // Returning re-runs the faulting access, which now gets the default treatment.
    sigaction(signal, &previous, nullptr);
}

// A page of a mapped image whose file has become shorter: from there to the end of the
// mapping, anonymous zero pages take the place of the file's pages, the image is marked
// and the faulting access is run again.
void OnBusError(int signal, siginfo_t* info, void* context) {
    const int saved = errno;
    const uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
    for (CGuardSlot& slot : g_slots) {
        const uintptr_t begin = slot.begin.load();
        const uintptr_t end = slot.end.load();
        if (begin == 0 || address < begin || address >= end)
            continue;
        const uintptr_t page = address & ~(g_pageSize.load() - 1);
        void* zeros = mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (zeros != MAP_FAILED) {
            slot.lost.store(1);
            errno = saved;
            return;
        }
    }
    errno = saved;
    PassOn(signal, info, context);
}

void InstallHandler() {
    g_pageSize.store(static_cast<uintptr_t>(sysconf(_SC_PAGESIZE)));
    struct sigaction action = {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &g_previousBus);
    sigaction(SIGSEGV, &action, &g_previousSegv);
}

std::mutex g_slotLock;

// The end is published before the beginning, so the handler never sees a slot half set.
int ClaimSlot(uintptr_t begin, uintptr_t end) {
    std::lock_guard<std::mutex> lock(g_slotLock);
    for (int i = 0; i < GUARD_SLOTS; ++i) {
        if (g_slots[i].begin.load() != 0)
            continue;
        g_slots[i].lost.store(0);
        g_slots[i].end.store(end);
        g_slots[i].begin.store(begin);
        return i;
    }
    return -1;
}

void FreeSlot(int slot) {
    std::lock_guard<std::mutex> lock(g_slotLock);
    g_slots[slot].begin.store(0);
    g_slots[slot].end.store(0);
}

} // namespace

CFileImage::~CFileImage() {
    Release();
}

void CFileImage::Release() {
    if (m_map != nullptr) {
        if (m_guardSlot >= 0)
            FreeSlot(m_guardSlot);
        munmap(m_map, m_mapLength);
    }
    m_map = nullptr;
    m_mapLength = 0;
    m_guardSlot = -1;
    m_copy.reset();
    m_data = nullptr;
    m_size = 0;
}

void CFileImage::Load(CFile& file) {
    Release();
    m_path = file.GetFilePath();
    const uint64_t length = file.GetLength();
    if (length >= MAPPING_MIN && length <= SIZE_MAX) {
        std::call_once(g_installed, InstallHandler);
        const size_t mapLength = static_cast<size_t>(length);
        void* map =
            mmap(nullptr, mapLength, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file.GetHandle(), 0);
        if (map != MAP_FAILED) {
            const uintptr_t begin = reinterpret_cast<uintptr_t>(map);
            const uintptr_t page = g_pageSize.load();
            const int slot = ClaimSlot(begin, begin + ((mapLength + page - 1) & ~(page - 1)));
            // Unguarded, or already shorter than mapped: read it instead.
            struct stat info;
            if (slot >= 0 && fstat(file.GetHandle(), &info) == 0 &&
                static_cast<uint64_t>(info.st_size) >= length) {
                m_map = map;
                m_mapLength = mapLength;
                m_guardSlot = slot;
                m_data = static_cast<const unsigned char*>(map);
                m_size = length;
                return;
            }
            if (slot >= 0)
                FreeSlot(slot);
            munmap(map, mapLength);
        }
    }
    ReadWhole(file, length);
}

void CFileImage::ReadWhole(CFile& file, uint64_t length) {
    m_copy.reset(new unsigned char[length ? length : 1]);
    file.Seek(0, CFile::begin);
    m_size = file.Read(m_copy.get(), length);
    m_data = m_copy.get();
}

bool CFileImage::IsIntact() const {
    return m_guardSlot < 0 || g_slots[m_guardSlot].lost.load() == 0;
}

void CFileImage::CheckIntact() const {
    if (!IsIntact())
        throw CFileException(m_path, "read", EIO);
}
