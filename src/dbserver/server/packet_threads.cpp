#include "dbserver/server/packet_threads.h"

#include <stdexcept>
#include <string>

#include "common/error_line.h"
#include "common/line_io.h"
#include "common/wire_codec.h"
#include "dbserver/runner/data_base.h"
#include "dbserver/runner/db_create.h"
#include "dbserver/runner/db_use.h"
#include "dbserver/runner/db_use_isam.h"
#include "dbserver/runner/result_file.h"
#include "dbserver/transfer/db_transfer.h"

namespace qmx {
namespace {

enum class LineForm { kCut, kWhole };

// The reply line of a handler object: Cmd "End", Proc the reply status.
std::string ReplyLine(const OperationReply& handler, std::string_view file_size) {
  return EncodeRequestLine(handler.ReplyCmd, handler.ReplyStatus, file_size, handler.ReplyText);
}

void WriteReplyLine(TcpConnection& connection, std::string_view line, LineForm form) {
  if (!connection.IsOpen()) return;
  TcpConnection::Writer writer = connection.LockWriter();
  if (form == LineForm::kCut) {
    WriteLongLine(writer, line);
  } else {
    WritePhysicalLine(writer, line);
  }
}

// The reply of a handler object with a result file: a result file with bytes
// is sent raw after the line unless the status is exactly "Error"; without
// one the line is written in `form`.
void WriteReply(TcpConnection& connection, const TDataBase& handler, ResultFile& result,
                LineForm form) {
  if (result.Size() == 0 || handler.ReplyStatus == "Error") {
    WriteReplyLine(connection, ReplyLine(handler, ""), form);
    return;
  }
  std::string line = ReplyLine(handler, std::to_string(result.Size()));
  if (!connection.IsOpen()) return;
  TcpConnection::Writer writer = connection.LockWriter();
  WritePhysicalLine(writer, line);
  result.SendTo(writer);
}

}  // namespace

void TPacketThread::Execute() {
  // Outside the operation (which the run routine guards) the client sees its
  // connection end instead of a reply. A connection that failed under the
  // reply has ended already: its client left or stopped reading, and that
  // is no error of ours.
  try {
    RunRequest();
    OperationEnded();
  } catch (const StreamError&) {
    Abandon();
  } catch (...) {
    WriteErrorLine(Family(), "request outside its operation");
    Abandon();
  }
  // An operation that takes the upload deletes it; one that does not (or a
  // family that passes none on) must not leave it in Temp for ever.
  DeleteUploadFile(request_.UploadFile);
}

void TPacketThread::Abandon() {
  OperationEnded();
  if (request_.Connection->IsOpen()) request_.Connection->Close();
}

void TPacketThread::OperationEnded() {
  if (!operation_counted_) return;
  operation_counted_ = false;
  --*environment_.operations;
}

std::string_view TDBUseThread::Family() const {
  return TDBUse::kFamily;
}

std::string_view TDBUseIsamThread::Family() const {
  return TDBUseIsam::kFamily;
}

std::string_view TDBCreateThread::Family() const {
  return TDBCreate::kFamily;
}

std::string_view TDBTransferThread::Family() const {
  return TDBTransfer::kFamily;
}

// The handler object is released when the reply has been written; that
// deletes its result file, also when the connection had ended.
void TDBUseThread::RunRequest() {
  TDBUse handler(Context());
  handler.UploadFile = Request().UploadFile;
  handler.PeerAddress = Request().Connection->PeerAddress();
  RunOperation(handler, Request().Proc, Request().FieldValue);
  OperationEnded();
  WriteReply(*Request().Connection, handler, handler.Result(), LineForm::kCut);
}

// The ISAM store belongs to the main thread, so the operation runs there,
// one at a time, while this thread waits. The reply is written here: a client
// that does not read it must not hold the main thread, which takes "Close".
void TDBUseIsamThread::RunRequest() {
  TDBUseIsam handler(Context());
  handler.UploadFile = Request().UploadFile;
  bool ran = Environment().main_thread->PostAndWait(
      [&] { RunOperation(handler, Request().Proc, Request().FieldValue); });
  if (!ran) throw std::runtime_error("the program ended before the request ran");
  OperationEnded();
  WriteReply(*Request().Connection, handler, handler.Result(), LineForm::kWhole);
}

void TDBCreateThread::RunRequest() {
  TDBCreate handler(Context());
  RunOperation(handler, Request().Proc, Request().FieldValue);
  OperationEnded();
  WriteReplyLine(*Request().Connection, ReplyLine(handler, ""), LineForm::kWhole);
}

void TDBTransferThread::RunRequest() {
  TDBTransfer transfer(Context());
  transfer.Run(Request().Proc, Request().FieldValue);
  OperationEnded();
  WriteReplyLine(*Request().Connection, ReplyLine(transfer, ""), LineForm::kWhole);
}

}  // namespace qmx
