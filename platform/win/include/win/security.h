// Security as far as the plug-in asks about it: who owns a file and who the user is (security
// identifiers), a security descriptor that gives a new file to its owner alone, and the Restart
// Manager's answer to "which programs hold this file open". Linux underneath: a user is its uid,
// whose identifier is S-1-22-1-<uid> (the "Unix User" authority that Windows networks use for Unix
// accounts); a descriptor's access list becomes the permission bits of a new file.
#pragma once

#include "kernel.h"
#include "types.h"

// ---- Identifiers and owners ---------------------------------------------------------------------

typedef void* PSID;
typedef void* PSECURITY_DESCRIPTOR;
typedef struct _ACL ACL;
typedef ACL* PACL;
typedef HANDLE HLOCAL;
typedef DWORD SECURITY_INFORMATION;
typedef ULONG* PULONG;
typedef DWORD* PDWORD;

#define OWNER_SECURITY_INFORMATION 0x00000001u
#define SDDL_REVISION_1 1
#define SECURITY_MAX_SID_SIZE 68
#define ERROR_MORE_DATA 234L
#define ERROR_INVALID_SECURITY_DESCR 1338L

typedef enum _SE_OBJECT_TYPE { SE_UNKNOWN_OBJECT_TYPE = 0, SE_FILE_OBJECT = 1 } SE_OBJECT_TYPE;
typedef enum _TOKEN_INFORMATION_CLASS { TokenUser = 1 } TOKEN_INFORMATION_CLASS;
typedef enum _SID_NAME_USE { SidTypeUser = 1 } SID_NAME_USE, *PSID_NAME_USE;

typedef struct _SID_AND_ATTRIBUTES {
  PSID Sid;
  DWORD Attributes;
} SID_AND_ATTRIBUTES;
typedef struct _TOKEN_USER {
  SID_AND_ATTRIBUTES User;
} TOKEN_USER, *PTOKEN_USER;

// The pseudo handle of the calling process's access token; it needs no closing.
inline HANDLE GetCurrentProcessToken() { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4)); }

// TokenUser of the calling process's token (GetCurrentProcessToken): a TOKEN_USER whose Sid points
// into `info` after it, the identifier of the process's effective user. *return_length is the size
// needed. Failure: FALSE with ERROR_INSUFFICIENT_BUFFER (then *return_length says how much),
// ERROR_INVALID_HANDLE (another token) or ERROR_INVALID_PARAMETER (another class).
extern "C" WINAPI_EXPORT BOOL WINAPI GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS info_class, LPVOID info,
                                                         DWORD length, PDWORD return_length);
// The owner of the file behind a handle of CreateFileW (SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION
// only): *owner points into *descriptor, which the caller frees with LocalFree. Answers
// ERROR_SUCCESS, or ERROR_INVALID_HANDLE or ERROR_INVALID_PARAMETER (another object or part).
extern "C" WINAPI_EXPORT DWORD WINAPI GetSecurityInfo(HANDLE handle, SE_OBJECT_TYPE type, SECURITY_INFORMATION info,
                                                      PSID* owner, PSID* group, PACL* dacl, PACL* sacl,
                                                      PSECURITY_DESCRIPTOR* descriptor);
// The same for a file by name (a link is followed, as Windows follows it); also answers
// ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND.
extern "C" WINAPI_EXPORT DWORD WINAPI GetNamedSecurityInfoW(LPCWSTR name, SE_OBJECT_TYPE type,
                                                            SECURITY_INFORMATION info, PSID* owner, PSID* group,
                                                            PACL* dacl, PACL* sacl, PSECURITY_DESCRIPTOR* descriptor);
// Whether two identifiers are the same (FALSE when either is null).
extern "C" WINAPI_EXPORT BOOL WINAPI EqualSid(PSID a, PSID b);
// The account name of an identifier (the user's login name) and its domain ("Unix User"); the sizes
// are in characters, in with the buffers' room, out without the terminator. `system` must be null.
// Failure: FALSE with ERROR_INSUFFICIENT_BUFFER (the sizes say what is needed, with the terminator),
// ERROR_NONE_MAPPED (no such user) or ERROR_INVALID_PARAMETER.
extern "C" WINAPI_EXPORT BOOL WINAPI LookupAccountSidW(LPCWSTR system, PSID sid, LPWSTR name, LPDWORD name_size,
                                                       LPWSTR domain, LPDWORD domain_size, PSID_NAME_USE use);
// A security descriptor from its text form, freed with LocalFree. Offered: a discretionary access
// list "D:" (optionally protected, "D:P") of allow entries "(A;;RIGHTS;;;TRUSTEE)" with the rights
// FA, GA (all), FR, GR, FW, GW, FX, GX (read, write, execute) and the trustees OW and CO (the owner)
// and WD and AU (everyone else). CreateFileW gives a file it creates exactly those rights (owner
// bits and the others' bits); an empty list gives nobody any. Failure: FALSE with
// ERROR_INVALID_PARAMETER (another revision, a part or entry not offered).
extern "C" WINAPI_EXPORT BOOL WINAPI ConvertStringSecurityDescriptorToSecurityDescriptorW(
    LPCWSTR text, DWORD revision, PSECURITY_DESCRIPTOR* descriptor, PULONG size);
// Frees memory the security functions handed out; answers NULL.
extern "C" WINAPI_EXPORT HLOCAL WINAPI LocalFree(HLOCAL memory);

// ---- Restart Manager: who holds a file open -----------------------------------------------------

#define CCH_RM_SESSION_KEY 32
#define CCH_RM_MAX_APP_NAME 255
#define CCH_RM_MAX_SVC_NAME 63

typedef struct _RM_UNIQUE_PROCESS {
  DWORD dwProcessId;
  FILETIME ProcessStartTime;
} RM_UNIQUE_PROCESS, *PRM_UNIQUE_PROCESS;
typedef enum _RM_APP_TYPE { RmUnknownApp = 0, RmMainWindow = 1, RmOtherWindow = 2, RmConsole = 5 } RM_APP_TYPE;
typedef struct _RM_PROCESS_INFO {
  RM_UNIQUE_PROCESS Process;
  WCHAR strAppName[CCH_RM_MAX_APP_NAME + 1];
  WCHAR strServiceShortName[CCH_RM_MAX_SVC_NAME + 1];
  RM_APP_TYPE ApplicationType;
  ULONG AppStatus;
  DWORD TSSessionId;
  BOOL bRestartable;
} RM_PROCESS_INFO, *PRM_PROCESS_INFO;

// Starts a session (`flags` 0) and answers its handle and key. Answers ERROR_SUCCESS or
// ERROR_INVALID_PARAMETER.
extern "C" WINAPI_EXPORT DWORD WINAPI RmStartSession(DWORD* session, DWORD flags, WCHAR session_key[]);
// Adds files to the session (no processes or services are offered: their counts must be 0).
// Answers ERROR_SUCCESS, ERROR_INVALID_HANDLE or ERROR_INVALID_PARAMETER.
extern "C" WINAPI_EXPORT DWORD WINAPI RmRegisterResources(DWORD session, UINT file_count, LPCWSTR files[],
                                                          UINT application_count, RM_UNIQUE_PROCESS* applications,
                                                          UINT service_count, LPCWSTR services[]);
// The processes that hold a file of the session open, as far as this user may look at them (a
// process of another user is seen by an administrator only): process id, program name (console
// programs, RmConsole). *needed is how many there are; with *count too small nothing is filled and
// the answer is ERROR_MORE_DATA. *reasons is 0. Answers ERROR_SUCCESS, ERROR_MORE_DATA,
// ERROR_INVALID_HANDLE or ERROR_INVALID_PARAMETER.
extern "C" WINAPI_EXPORT DWORD WINAPI RmGetList(DWORD session, UINT* needed, UINT* count, RM_PROCESS_INFO affected[],
                                                LPDWORD reasons);
// Ends a session. Answers ERROR_SUCCESS or ERROR_INVALID_HANDLE.
extern "C" WINAPI_EXPORT DWORD WINAPI RmEndSession(DWORD session);
