#!/usr/bin/env bash
# The shipped exe must start on Windows XP: PE32 GUI, subsystem 5.01, only system DLLs,
# and no function imported directly that XP lacks (those are looked up at run time).
set -u
exe=$1
dump=$(i686-w64-mingw32-objdump -p "$exe") || { echo "cannot read $exe"; exit 1; }
fail=0
check() { if ! grep -qE "$1" <<<"$dump"; then echo "missing: $2"; fail=1; fi; }
check '^Magic[[:space:]]+010b' "PE32 (32-bit) image"
check '^Subsystem[[:space:]]+00000002' "Windows GUI subsystem"
check '^MajorSubsystemVersion[[:space:]]+5$' "subsystem major version 5"
check '^MinorSubsystemVersion[[:space:]]+1$' "subsystem minor version 1"

# No VERSION.DLL: it is not a known DLL, so a copy planted beside the exe could be loaded before the
# search defence runs; version resources are read with LoadLibraryExW(LOAD_LIBRARY_AS_DATAFILE).
allowed='^(KERNEL32|USER32|GDI32|COMCTL32|SHELL32|OLE32|OLEAUT32|ADVAPI32|MSVCRT|COMDLG32|SHLWAPI)\.DLL$'
while read -r dll; do
  if ! grep -qiE "$allowed" <<<"$dll"; then echo "imports a DLL that is not a system DLL: $dll"; fail=1; fi
done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$dump")

# Functions that Windows XP SP3 does not have (or that must be looked up at run time).
not_on_xp='GetTickCount64|SetDefaultDllDirectories|AddDllDirectory|IsWow64Process|FlsAlloc|FlsGetValue|FlsSetValue|FlsFree|InitializeSRWLock|AcquireSRWLock|ReleaseSRWLock|InitializeConditionVariable|SleepConditionVariable|WakeConditionVariable|WakeAllConditionVariable|InitOnceExecuteOnce|InitOnceBeginInitialize|CreateSymbolicLink|GetFinalPathNameByHandle|GetLocaleInfoEx|LCIDToLocaleName|LocaleNameToLCID|CompareStringEx|GetCurrentProcessorNumber|QueryFullProcessImageName|RegGetValue|TaskDialog|SHGetKnownFolderPath|CreateEventEx|CreateMutexEx|CreateSemaphoreEx|GetSystemTimePreciseAsFileTime|InitializeCriticalSectionEx|GetTickCount64|CancelIoEx|SetFileInformationByHandle|GetFileInformationByHandleEx|Wow64DisableWow64FsRedirection|Wow64RevertWow64FsRedirection|TreeResetNamedSecurityInfo|TreeSetNamedSecurityInfo|BCryptOpenAlgorithmProvider|BCryptHash'
bad=$(grep -E "^[[:space:]]+[0-9a-f]+[[:space:]]+[0-9]+[[:space:]]+($not_on_xp)(A|W)?$" <<<"$dump")
if [ -n "$bad" ]; then echo "imports functions Windows XP lacks:"; echo "$bad"; fail=1; fi
[ $fail -eq 0 ] && echo "XP-clean: $(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$dump" | tr '\n' ' ')"
exit $fail
