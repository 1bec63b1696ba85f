/*
 * Holds the table that ties the operation names of persons and clients to the functions that carry
 * them out. The functions themselves live behind persons.h and clients.h; this code only lists
 * them.
 */
#include "dbserver/ops/people/ops_people.h"

#include "dbserver/ops/people/clients.h"
#include "dbserver/ops/people/persons.h"

namespace qmx {
namespace {

// An entry may name its own answer: adding and editing a person both give "editPerson", while a
// client has "addClient" and "editClient". The four deletions use the key-lines form because their
// input is a list of keys, which the person deletions read through KeyLines().
constexpr OperationEntry<TDBUse> kOperations[] = {
    {"_findPerson", FindPerson},
    {.name = "_findAllPerson", .run = FindAllPerson, .answer = "findPerson"},
    {"_findClientsPerson", FindClientsPerson},
    {"_findPersonWorkAndSuit", FindPersonWorkAndSuit},
    {"_findPersonWorkSuit", FindPersonWorkSuit},
    {"_getPerson", GetPerson},
    {"_getQuitckPerson", GetQuitckPerson},
    {.name = "_viewClientsPerson", .run = ViewClientsPerson, .answer = "viewPerson"},
    {.name = "_addClientsPerson", .run = AddClientsPerson, .answer = "editPerson"},
    {.name = "_editClientsPerson", .run = EditClientsPerson, .answer = "editPerson"},
    {.name = "_delClientsPerson", .run = DelClientsPerson, .form = RequestForm::kKeyLines},
    {.name = "_delPersonWork", .run = DelPersonWork, .form = RequestForm::kKeyLines},
    {"_findClientsClient", FindClientsClient},
    {"_findClientWorkAndSuit", FindClientWorkAndSuit},
    {"_findClientWorkSuit", FindClientWorkSuit},
    {.name = "_viewClientsClient", .run = ViewClientsClient, .answer = "viewClient"},
    {.name = "_addClientsClient", .run = AddClientsClient, .answer = "addClient"},
    {.name = "_editClientsClient", .run = EditClientsClient, .answer = "editClient"},
    {.name = "_delClientsClient", .run = DelClientsClient, .form = RequestForm::kKeyLines},
    {.name = "_delClientWork", .run = DelClientWork, .form = RequestForm::kKeyLines},
};

}  // namespace

// The span refers to a table with static storage, so it stays valid for the whole run.
std::span<const OperationEntry<TDBUse>> PeopleOperations() {
  return kOperations;
}

}  // namespace qmx
