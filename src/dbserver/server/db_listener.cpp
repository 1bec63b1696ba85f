#include "dbserver/server/db_listener.h"

#include <fstream>
#include <system_error>

#include "common/error_line.h"
#include "common/guid.h"
#include "common/wire_codec.h"

namespace qmx {

DbServer::DbServer(std::filesystem::path temp_folder, Limits limits, Dispatcher dispatch)
    : temp_folder_(std::move(temp_folder)),
      dispatch_(std::move(dispatch)),
      line_time_(limits.line_time),
      line_memory_(limits.line_memory),
      listener_(limits.connections,
                [this](const std::shared_ptr<TcpConnection>& connection) { Serve(connection); }) {}

void DbServer::Serve(const std::shared_ptr<TcpConnection>& connection) {
  LineReader reader(*connection);
  for (bool open = true; open && connection->IsOpen();) {
    try {
      open = DbServerExecute(connection, reader);
    } catch (const StreamError&) {
      open = false;  // the connection failed: it ends like one the peer closed
    } catch (const std::exception&) {
      // Only this request is lost, without an answer; the connection reads on.
      WriteErrorLine("connection", "request line");
    }
  }
}

bool DbServer::DbServerExecute(const std::shared_ptr<TcpConnection>& connection,
                               LineReader& reader) {
  LineResult line = ReadDatabaseLine(reader, {.time = line_time_, .memory = &line_memory_});
  // A refused line ends the connection rather than being skipped: its client
  // learns at once that it will get no answer.
  if (line.outcome == LineOutcome::kEnd || line.outcome == LineOutcome::kRefused) return false;
  if (line.outcome == LineOutcome::kDropped) return true;
  FieldList request = DecodeRequestLine(line.line);
  std::string upload_file;
  if (uint64_t size = FileSizeOf(request); size > 0) {
    UploadOutcome outcome = ReceiveUpload(*connection, reader, size, upload_file);
    if (outcome == UploadOutcome::kEnded) return false;
    if (outcome == UploadOutcome::kDropped) return true;
  }
  // The connection thread does not wait for the answer: a worker writes it.
  dispatch_(connection, request, std::move(upload_file));
  return true;
}

// The block is counted exactly. One that cannot be stored is still read to
// its end, so that the next line is found; one cut short by the end of the
// connection leaves no file behind.
DbServer::UploadOutcome DbServer::ReceiveUpload(TcpConnection& connection, LineReader& reader,
                                                uint64_t size, std::string& path) {
  if (size > kMaxUploadBytes) {
    connection.Close();
    return UploadOutcome::kEnded;
  }
  std::filesystem::path file_path = temp_folder_ / (NewGuidText() + ".$$$");
  std::ofstream file(file_path, std::ios::binary);
  bool stored = file.is_open();
  bool complete = reader.ReadBlock(size, [&](std::string_view piece) {
    if (stored)
      stored =
          static_cast<bool>(file.write(piece.data(), static_cast<std::streamsize>(piece.size())));
  });
  if (file.is_open()) {
    file.close();
    stored = stored && !file.fail();
  }
  if (complete && stored) {
    path = file_path.string();
    return UploadOutcome::kStored;
  }
  std::error_code ignored;  // a file that was never created
  std::filesystem::remove(file_path, ignored);
  return complete ? UploadOutcome::kDropped : UploadOutcome::kEnded;
}

}  // namespace qmx
