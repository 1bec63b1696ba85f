/*
 * Gathers the handlers for logins, the user directory, groups, notes and user files into one
 * constant table and hands it out as a span. The handlers are implemented in the included modules;
 * this table binds them to request names and, where given, to an answer name, a failure name and a
 * request form. A new operation becomes reachable through this table once it has an entry here.
 */
#include "dbserver/ops/users/ops_users.h"

#include "dbserver/ops/users/groups.h"
#include "dbserver/ops/users/logins.h"
#include "dbserver/ops/users/notes.h"
#include "dbserver/ops/users/user_directory.h"
#include "dbserver/ops/users/user_files.h"

namespace qmx {
namespace {

// Handlers that read KeyLines, such as DelGroup and DelUserNote, are entered with the kKeyLines
// form. An explicit answer name is given where the reply is called differently: both logins answer
// as "LogOn", and "_getGroupListFromUser" as "getGroupFromUser".
constexpr OperationEntry<TDBUse> kOperations[] = {
    {.name = "_LogIn", .run = LogIn, .answer = "LogOn"},
    {.name = "_AdLogIn", .run = AdLogIn, .answer = "LogOn"},
    {.name = "_IPGetDsQMB", .run = IpGetDsQmb, .answer = "IPGet", .failure = "IPGet"},
    {.name = "_AdLocalDb", .run = AdLocalDb, .answer = "DBList"},
    {"_getUserInfo", GetUserInfo},
    {"_getAllUserStrings", GetAllUserStrings},
    {"_getAllUserMdb", GetAllUserMdb},
    {"_getFirmStrings", GetFirmStrings},
    {"_getAllLawyerAnd", GetAllLawyerAnd},
    {"_getGroupInfo", GetGroupInfo},
    {"_getGroupUser", GetGroupUser},
    {.name = "_getGroupListFromUser", .run = GetGroupListFromUser, .answer = "getGroupFromUser"},
    {"_getGroupLawyerAnd", GetGroupLawyerAnd},
    {"_addGroupUser", AddGroupUser},
    {"_editGroupUser", EditGroupUser},
    {.name = "_delGroup", .run = DelGroup, .form = RequestForm::kKeyLines},
    {.name = "_delGroupUser", .run = DelGroupUser, .form = RequestForm::kKeyLines},
    {"_getMyMessage", GetMyMessage},
    {"_getMyNote", GetMyNote},
    {"_addUserNote", AddUserNote},
    {.name = "_DelUserNote", .run = DelUserNote, .form = RequestForm::kKeyLines},
    {"_getMyAlertMsg", GetMyAlertMsg},
    {.name = "_DelUserAlert", .run = DelUserAlert, .form = RequestForm::kKeyLines},
    {"_getTimeMessage", GetTimeMessage},
    {"_findUserFile", FindUserFile},
    {"_addUserFile", AddUserFile},
    {"_editUserFile", EditUserFile},
    {.name = "_delUserFile", .run = DelUserFile, .form = RequestForm::kKeyLines},
    {"_getSaveUserFileSuit", GetSaveUserFileSuit},
};

}  // namespace

// The view stays valid for the whole run, as the table has static storage.
std::span<const OperationEntry<TDBUse>> UserOperations() {
  return kOperations;
}

}  // namespace qmx
