// Every text the updater shows the person at the server (labels, captions
// and message boxes), in UTF-8 as written; convert with Ko() where a code
// page 949 text is needed.
#pragma once

#include <string_view>

namespace qmx::up {

// The window's caption, with its leading space; message boxes carry it too.
inline constexpr std::string_view kProgramTitle = " Tarvo 업데이트";

// The window's fixed captions.
inline constexpr std::string_view kCaptionCurrentFile = "현재 파일 : ";
inline constexpr std::string_view kCaptionDownload = "파일 다운로드";
inline constexpr std::string_view kCaptionTotal = "전체 진행률";
inline constexpr std::string_view kCaptionCheck = "파일검사";  // bt_Sch
// In the page view's place when there is no page to show.
inline constexpr std::string_view kTextNoPage = "업데이트 안내 페이지를 불러올 수 없습니다.";

// Captions of bt_Excute.
inline constexpr std::string_view kCaptionRunServers = "서버실행";
inline constexpr std::string_view kCaptionUpdating = "업데이트 중";

// cxLabel3.
inline constexpr std::string_view kLabelInitial = "파일 다운로드";
inline constexpr std::string_view kLabelDownloaded = " 다운로드가 완료 되었습니다.";
inline constexpr std::string_view kLabelPreparingCopy = "파일 복사 준비 중 입니다.";
inline constexpr std::string_view kLabelCopying = " 파일을 복사합니다.";  // after the target path
inline constexpr std::string_view kLabelMeasuring = "파일 정보 확인 중";  // after the file name
inline constexpr std::string_view kLabelComparing = "파일 정보 비교 중입니다.";  // after the name
inline constexpr std::string_view kLabelCheckDone = "검사완료";
inline constexpr std::string_view kLabelRollingBack = "이전 버전으로 되돌리는 중입니다.";
inline constexpr std::string_view kLabelStartingServers = "서버를 실행합니다.";

// Reports of the installation and the file check.
inline constexpr std::string_view kTextNothingToUpdate = "업데이트할 파일이 존재하지 않습니다.";
inline constexpr std::string_view kTextSomeFailed =
    "업데이트에 실패한 파일이 존재합니다. 파일검사를 진행하세요.";
inline constexpr std::string_view kTextServerRunning =
    "서버가 실행 중이어서 업데이트에 실패했습니다. 서버 종료후 파일검사를 진행하세요.";
inline constexpr std::string_view kTextCheckComplete = "파일 검사를 완료 하였습니다.";
inline constexpr std::string_view kTextSiteUnreachable =
    "업데이트 서버에 접근할 수 없습니다. 잠시 후 다시 시도하세요.";

// Refusals and the safety net around the installation; the cp949 detail
// (a name, a reason) follows the text.
inline constexpr std::string_view kTextBadHandOver =
    "업데이트 목록 파일의 이름이 올바르지 않아 업데이트를 진행하지 않습니다: ";
inline constexpr std::string_view kTextBadFileName = "파일 이름이 올바르지 않아 받지 않았습니다: ";
inline constexpr std::string_view kTextBackupFailed =
    "이전 파일을 보관할 수 없어 파일을 복사하지 않았습니다: ";
inline constexpr std::string_view kTextCopyFailed = "파일을 복사할 수 없습니다: ";
inline constexpr std::string_view kTextRestoredAfterFailedStart =
    "새 버전의 데이터베이스 서버가 시작되지 않아 이전 버전으로 되돌렸습니다. 서버를 다시 "
    "실행합니다.";
inline constexpr std::string_view kTextRestoreFailed = "이전 버전으로 되돌리지 못했습니다: ";
inline constexpr std::string_view kTextRollbackServersRunning =
    "서버가 종료되지 않아 이전 버전으로 되돌리지 못했습니다.";
inline constexpr std::string_view kTextNoBackup = "되돌릴 이전 버전이 없습니다.";
inline constexpr std::string_view kTextRolledBack = "이전 버전으로 되돌렸습니다.";
inline constexpr std::string_view kTextJobFailed = "업데이트 작업 중 오류가 발생했습니다: ";

}  // namespace qmx::up
