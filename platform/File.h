#pragma once

#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// A file handle with the open modes and operations the logic relies on. Named, with
// its mode flags, after the Windows class library's file class whose behaviour it keeps.
// Open reports failure through its result; every later operation raises
// CFileException when the system call fails. Paths are the system's bytes on Linux and
// UTF-8 on Windows, where they reach the system as UTF-16.
class CFileException : public std::runtime_error {
public:
    CFileException(std::string path, std::string operation, int error);
    // A read that found the file shorter than asked for: it changed size while it was
    // being read (the system reports no error of its own for that).
    static CFileException ChangedSize(std::string path) { return CFileException(std::move(path)); }

    const std::string& GetPath() const { return m_path; }
    const std::string& GetOperation() const { return m_operation; }
    // An errno value; on Windows translated from the system's error code.
    int GetErrorCode() const { return m_error; }
    bool ChangedSizeWhileRead() const { return m_changedSize; }

private:
    explicit CFileException(std::string path)
        : std::runtime_error("the file \"" + path + "\" changed size while it was read"),
          m_path(std::move(path)), m_operation("read"), m_error(EIO), m_changedSize(true) {}

    std::string m_path;
    std::string m_operation;
    int m_error;
    bool m_changedSize = false;
};

class CFile {
public:
    enum OpenFlags : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareDenyNone = 0x0040,
        modeCreate = 0x1000,
        // With modeCreate: refuse a link, a device or a FIFO standing at the path, so a
        // work file of a fixed name can never be made to write somewhere else.
        regularOnly = 0x10000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile() = default;
    ~CFile(); // closes the file when it is still open, never throws
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // modeRead (any share flag): the path must name an existing regular file.
    // modeCreate|modeReadWrite, modeCreate|modeWrite: creates or empties the file and
    // holds it exclusively: a second exclusive opener fails (and does not empty it)
    // until this one closes; one that finds the file removed by its holder creates a
    // new one at the path.
    bool Open(const std::string& path, unsigned flags);
    // Creates a work file that no folder lists: read-write, held by this object alone,
    // and gone once closed or once the process ends, however it ends. Removing it
    // (RemoveAndClose, DiscardAndClose) only closes it.
    bool OpenAnonymous();

    uint64_t GetLength() const;
    uint64_t Seek(int64_t offset, SeekPosition from);
    // Reads until count bytes or the end of the file; returns the bytes read.
    uint64_t Read(void* buffer, uint64_t count);
    // The same from offset on, by a positioned read that several threads may make on
    // one file at once. Where Read and Seek continue afterwards is left open (Windows
    // moves the position, Linux does not): a file read by offset is read by offset only.
    uint64_t ReadAt(uint64_t offset, void* buffer, uint64_t count);
    // Exactly count bytes from offset on: a file that ends sooner (it shrank while it
    // was being read) raises CFileException::ChangedSize.
    void ReadExactlyAt(uint64_t offset, void* buffer, uint64_t count);
    // The whole file from its start: as many bytes as it holds when read.
    std::vector<unsigned char> ReadWhole();
    // Tells the system the file will be read from start to end, once.
    void AdviseSequential() noexcept;
    // Writes all bytes.
    void Write(const void* buffer, uint64_t count);
    void Close();
    // Closes without reporting any failure; for clean-up paths.
    void Abort() noexcept;
    // Removes the file from its folder while it is still held, then closes it, so that
    // nobody else can take the path over in between. Raises CFileException when the
    // removal fails (the file is closed then too).
    void RemoveAndClose();
    // The same on a clean-up path: nothing reported.
    void DiscardAndClose() noexcept;
#ifdef _WIN32
    bool IsOpen() const {
        return m_handle != nullptr;
    }
    void* GetHandle() const {
        return m_handle;
    } // a HANDLE
#else
    bool IsOpen() const {
        return m_fd >= 0;
    }
    int GetHandle() const {
        return m_fd;
    }
#endif
    const std::string& GetFilePath() const {
        return m_path;
    }

    static void Remove(const std::string& path);

private:
#ifdef _WIN32
    void* m_handle = nullptr; // null while closed, never INVALID_HANDLE_VALUE
#else
    int m_fd = -1;
#endif
    bool m_locked = false;
    bool m_anonymous = false; // m_path names it in messages only
    std::string m_path;
};
