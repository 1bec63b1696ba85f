// One person at a desktop client, doing what an office does all day: logging
// in, looking up persons, clients and cases, writing a case with a party, and
// storing a document and opening it again. Every task cleans up what it
// wrote, so that the office stays the same size however long the run.
#pragma once

#include <random>
#include <string>

#include "soak_client.h"
#include "soak_office.h"

namespace qmx::soak {

class DeskUser {
 public:
  // `number` (from 1) tells the users apart: it seeds the choices and
  // names the person that the user's case parties stand for.
  DeskUser(int number, const SoakOffice& office, SoakClient& client);

  // One task, picked at random with the weights of an office's day.
  void DoSomething();

 private:
  void LogIn();
  void FindPersons();
  void FindClients();
  void OpenCase();
  void WriteCase();
  void StoreDocument();

  std::string RandomUser();
  // A filled case that every user sees.
  int RandomSharedCase();
  // Adds a party to the case and changes it, as the party dialog does.
  void WriteParty(const std::string& suit_key);

  int number_;
  const SoakOffice& office_;
  SoakClient& client_;
  std::mt19937 random_;
  std::string document_bytes_;  // uploads are slices of these
};

}  // namespace qmx::soak
