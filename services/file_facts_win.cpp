#include <windows.h>
#include <wincrypt.h>

#include "services/file_facts_win.h"

namespace qlx {

namespace {

// mingw declares CALG_SHA_256 only for NTDDI_VERSION 0x05010300 and later; XP SP3 has it.
constexpr ALG_ID kSha256Algorithm = ALG_CLASS_HASH | ALG_TYPE_ANY | 12;

// One provider for the process, never released: releasing the last one unloads the provider's DLL, and a
// hasher made per file (a verify against the manifest) then loaded it again for every file, about 6 ms a
// file under wine. A provider serves many hashes at once, each with its own handle.
HCRYPTPROV sharedProvider() {
    static void* volatile shared = nullptr;
    if (void* const known = shared) return reinterpret_cast<HCRYPTPROV>(known);
    // No provider name: XP SP3 calls the AES provider "... (Prototype)", later systems do not.
    HCRYPTPROV provider = 0;
    if (!CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT)) return 0;
    void* const before = InterlockedCompareExchangePointer(&shared, reinterpret_cast<void*>(provider), nullptr);
    if (!before) return provider;
    CryptReleaseContext(provider, 0);  // another thread's came first
    return reinterpret_cast<HCRYPTPROV>(before);
}

}  // namespace

FileHasher::FileHasher() : m_provider(sharedProvider()) {}

FileHasher::~FileHasher() {
    if (m_hash) CryptDestroyHash(m_hash);
}

bool FileHasher::begin() {
    if (m_hash) CryptDestroyHash(m_hash);
    m_hash = 0;
    return m_provider && CryptCreateHash(m_provider, kSha256Algorithm, 0, 0, &m_hash);
}

bool FileHasher::add(const void* bytes, DWORD count) {
    return m_hash && CryptHashData(m_hash, static_cast<const BYTE*>(bytes), count, 0);
}

std::optional<Sha256> FileHasher::finish() {
    Sha256 value{};
    DWORD size = static_cast<DWORD>(value.size());
    const bool got = m_hash && CryptGetHashParam(m_hash, HP_HASHVAL, value.data(), &size, 0) && size == value.size();
    if (m_hash) CryptDestroyHash(m_hash);
    m_hash = 0;
    if (!got) return std::nullopt;
    return value;
}

std::optional<Sha256> sha256Of(const void* bytes, DWORD count) {
    FileHasher hasher;
    if (!hasher.begin() || !hasher.add(bytes, count)) return std::nullopt;
    return hasher.finish();
}

std::optional<FileVersion> fileVersionOf(const std::wstring& path) {
    // As data: nothing of it runs, and version.dll (not a known DLL) is never loaded.
    const HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return std::nullopt;
    std::optional<FileVersion> version;
    if (const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(16) /* RT_VERSION */)) {
        const HGLOBAL loaded = LoadResource(module, found);
        const void* bytes = loaded ? LockResource(loaded) : nullptr;
        if (bytes)
            version =
                fixedFileVersion(std::string_view(static_cast<const char*>(bytes), SizeofResource(module, found)));
    }
    FreeLibrary(module);
    return version;
}

bool isProgramImage(HANDLE file, const char* start, DWORD startSize) {
    const auto offset = peHeaderOffset(std::string_view(start, startSize));
    if (!offset) return false;
    if (static_cast<std::uint64_t>(*offset) + 4 <= startSize)
        return isPeSignature(std::string_view(start + *offset, 4));
    LARGE_INTEGER at{};
    at.QuadPart = *offset;
    char signature[4];
    DWORD got = 0;
    return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && ReadFile(file, signature, 4, &got, nullptr) && got == 4 &&
           isPeSignature(std::string_view(signature, 4));
}

bool hashContents(HANDLE file, FileHasher& hasher, std::vector<char>& buffer, FileFacts& facts, HANDLE copyTo) {
    if (!hasher.begin()) return false;
    std::uint64_t total = 0;
    DWORD headerSize = 0;
    char header[4096];
    for (;;) {
        DWORD got = 0, put = 0;
        if (!ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) return false;
        if (got == 0) break;
        if (total == 0) CopyMemory(header, buffer.data(), headerSize = got < sizeof header ? got : sizeof header);
        if (!hasher.add(buffer.data(), got) ||
            (copyTo && (!WriteFile(copyTo, buffer.data(), got, &put, nullptr) || put != got)))
            return false;
        total += got;
    }
    const auto hash = hasher.finish();
    if (!hash) return false;
    facts.size = total;
    facts.sha256 = *hash;
    facts.program = isProgramImage(file, header, headerSize);
    return true;
}

std::optional<FileFacts> readFileFacts(HANDLE file, const std::wstring& path, FileHasher& hasher,
                                       std::vector<char>& buffer) {
    FileFacts facts;
    LARGE_INTEGER size{}, start{};
    FILETIME creation{}, access{}, write{};
    // The bytes read are the file: a size that moved meanwhile is a read that failed.
    if (!GetFileSizeEx(file, &size) || !GetFileTime(file, &creation, &access, &write) ||
        !SetFilePointerEx(file, start, nullptr, FILE_BEGIN) || !hashContents(file, hasher, buffer, facts) ||
        facts.size != static_cast<std::uint64_t>(size.QuadPart))
        return std::nullopt;
    facts.creation = fileTimeValue(creation);
    facts.lastWrite = fileTimeValue(write);
    if (facts.program) facts.version = fileVersionOf(path);
    return facts;
}

}  // namespace qlx
