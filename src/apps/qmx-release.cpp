// qmx-release: the maker's tool for signing a release folder, the files the
// update site serves under "/Execute/". The programs install an update only
// when the signed manifest beside its list vouches for every file.
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"
#include "tools/release_folder.h"
#include "tools/tool_main.h"

namespace qmx {
namespace {

constexpr int kUsageExit = 2;
constexpr int kFailureExit = 1;

// Asked for, the usage is the answer; after a wrong command line, an error.
int Usage(std::ostream& out, int exit_code) {
  out << "usage: qmx-release keygen SECRET_FILE\n"
         "         make a signing key pair: the secret key goes to the new file SECRET_FILE,\n"
         "         the public key (the setting UpdatePublicKey in [Server]) to standard output\n"
         "       qmx-release sign FOLDER SECRET_FILE\n"
         "         write FOLDER/QMX.SV.manifest and its signature FOLDER/QMX.SV.manifest.sig\n"
         "         over every file below FOLDER, which must hold the update list QMX.SV\n"
         "       qmx-release verify FOLDER PUBLIC_KEY\n"
         "         check the signature and every file of FOLDER; prints one line per problem\n";
  return exit_code;
}

int Verify(const std::string& folder, std::string_view public_key_hex) {
  const std::vector<std::string> problems = VerifyReleaseFolder(folder, public_key_hex);
  for (const std::string& problem : problems) std::cout << problem << '\n';
  if (!problems.empty()) {
    std::cerr << "qmx-release: " << folder << " does not verify (" << problems.size()
              << (problems.size() == 1 ? " problem)\n" : " problems)\n");
    return kFailureExit;
  }
  std::cout << "ok: the signature and every file of " << folder << " verify\n";
  return 0;
}

int Run(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--help") return Usage(std::cout, 0);
  if (args.size() == 2 && args[0] == "keygen") {
    std::cout << MakeReleaseKey(args[1]) << '\n';
    return 0;
  }
  if (args.size() == 3 && args[0] == "sign") {
    SignReleaseFolder(args[1], args[2]);
    return 0;
  }
  if (args.size() == 3 && args[0] == "verify") return Verify(std::string(args[1]), args[2]);
  return Usage(std::cerr, kUsageExit);
}

}  // namespace
}  // namespace qmx

int main(int argc, char** argv) {
  // The secret key file and the manifests are the maker's alone.
  qmx::platform::KeepNewFilesPrivate();
  return qmx::RunToolMain("qmx-release", qmx::Run, argc, argv, qmx::kFailureExit);
}
