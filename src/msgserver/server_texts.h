// Every text the message server shows the person at the server (message
// boxes and labels), in UTF-8 as written; convert with Ko() where a code page
// 949 text is needed. Notices go through ShowNotice, titled as each says.
#pragma once

#include <string_view>

namespace qmx::sv {

// Titles.
inline constexpr std::string_view kProgramTitle = "Tarvo - SERVER";  // the main window's caption
inline constexpr std::string_view kTitleTarvo = "Tarvo";
inline constexpr std::string_view kTitleError = "Error";

// Lifecycle (start-up, commands, shutdown).
inline constexpr std::string_view kTextDsQmxDead =
    "서버 작동 에러입니다. 서버를 다시 실행하여 주세요.";
inline constexpr std::string_view kTextCheckInternet = "인터넷 연결을 확인 하세요";
inline constexpr std::string_view kTextTarvoUnreachable =
    "Tarvo 서버에 접근할 수 없습니다. 잠시후 다시 시도하세요.";
inline constexpr std::string_view kTextUpdateUnknown =
    "업데이트 정보를 확인 할 수 없습니다. 잠시 후 업데이트를 확인하여 주세요.";
inline constexpr std::string_view kTextRestartFailed =
    "서버 재실행에 실했습니다. 시스템을 재부팅 하셔야 합니다.";
inline constexpr std::string_view kTextUsersConnected =
    "접속 중인 사용자가 있어 종료할 수 없습니다.";

// The update hand-over and the update notice window (TfmUpdateInfo).
inline constexpr std::string_view kTextUpdaterInitFailed =
    "업데이트 프로그램 초기화에 실패 했습니다. 다시 업데이트 하여 주세요.";
inline constexpr std::string_view kUpdateNoticeCaption = "   업데이트 알림";
inline constexpr std::string_view kUpdateNoticeLines[] = {
    "서버 프로그램을 업데이트 하여야 합니다.",
    "클라이언트 프로그램 사용을 중지하고",
    "업데이트를 실행 하여야 합니다.",
};
inline constexpr std::string_view kUpdateNoticeUpdate = "업데이트";  // bt_Start
inline constexpr std::string_view kUpdateNoticeClose = "닫 기";      // bt_Stop

// Address publication refusals, by rtn.
inline constexpr std::string_view kTextRtn201 = "외부아이피가 없습니다.";
inline constexpr std::string_view kTextRtn202 = "외부아이피가 등록되어 있지 않습니다.";
inline constexpr std::string_view kTextRtn203 = "외부아이피가 틀림니다.";
inline constexpr std::string_view kTextRtn204 = "외부아이피가 이미 등록되어 있습니다.";
inline constexpr std::string_view kTextRtnOther =
    "Tarvo 서버 접속에 실패하였습니다. 관리자에게 문의하세요.";

// Warnings that clients and failed database requests raise.
inline constexpr std::string_view kTextUnSaved = "변경된 서버정보를 저장할 수 없습니다.";
inline constexpr std::string_view kTextErrorDbCommand =
    "DataBase 연결에 실패했습니다. 변경된 서버정보를 저장할 수 없습니다.";
inline constexpr std::string_view kTextErrorDbReply = "DataBase 연결에 실패했습니다.";
inline constexpr std::string_view kTextErrorReply = "SQL Error. 관리자에게 문의하세요.";

// The database link.
inline constexpr std::string_view kTextDsQmxUnreachable =
    "서버에 접속할 수 없습니다. 관리자에게 문의 하세요.";
inline constexpr std::string_view kTextNoDbAnswer = "데이터베이스 서버로부터 응답이 없습니다.";

// The control window's controls.
inline constexpr std::string_view kCaptionStart = "서버 시작";
inline constexpr std::string_view kCaptionStop = "서버 중지";
inline constexpr std::string_view kCaptionRestart = "서버 재 실행";
inline constexpr std::string_view kCaptionUpdate = "업데이트";
inline constexpr std::string_view kCaptionFileMenu = "파일";
inline constexpr std::string_view kCaptionShow = "열기";
inline constexpr std::string_view kCaptionHide = "닫기";
inline constexpr std::string_view kCaptionClose = "종료";

// Labels.
inline constexpr std::string_view kLabelInitialising = "서버를 초기화 중입니다.";
inline constexpr std::string_view kLabelCheckingInternet = "인터넷 접속을 확인합니다.";
inline constexpr std::string_view kLabelCheckingTarvo = "Tarvo 서버 정보를 확인합니다.";
inline constexpr std::string_view kLabelCheckingUsers = "사용자 정보를 확인합니다.";
inline constexpr std::string_view kLabelRunning = "서버가 작동 중 입니다.";
inline constexpr std::string_view kLabelStopped = "서버가 정지되어 있습니다.";
inline constexpr std::string_view kLabelUpdating = "서버 업데이트 중입니다.";
inline constexpr std::string_view kLabelClosing = "서버를 종료합니다.";
inline constexpr std::string_view kLabelUpdaterInit = "업데이트를 초기화 합니다.";
// lb_cnt: kLabelCountBefore, the count in decimal, kLabelCountAfter.
inline constexpr std::string_view kLabelCountBefore = "현재 ";
inline constexpr std::string_view kLabelCountAfter = "명이 접속 중입니다.";

}  // namespace qmx::sv
