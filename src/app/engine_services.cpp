// The engine's own start-up and shut-down services, in the order of the start-up sequence.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/engine_frame_host.h"
#include "app/engine_hosts.h"
#include "app/engine_services.h"
#include "app/quit_signals.h"
#include "app/start_failure.h"
#include "core/audio/direct_sound.h"
#include "core/audio/music.h"
#include "core/audio/sound_prefetch.h"
#include "core/background_setting_write.h"
#include "core/frame_times.h"
#include "platform/build_info.h"
#include "platform/gpu/draw_ahead_process.h"
#include "platform/gpu/draw_state_warmer.h"
#include "platform/gpu/driver_disk_cache.h"
#include "platform/gpu/gl_device.h"
#include "platform/gpu/gl_draw_count.h"
#include "platform/os_queries.h"
#include "core/command_line.h"
#include "core/cursor.h"
#include "core/cursor_definitions.h"
#include "core/files/archive_system.h"
#include "core/files/archives.h"
#include "core/fps_line.h"
#include "core/files/file_access.h"
#include "core/files/resource_path.h"
#include "core/frame_tick.h"
#include "core/globals.h"
#include "core/input/input_script.h"
#include "core/input/input_services.h"
#include "battle/battle_port.h"
#include "battle/battle_system.h"
#include "dungeon/dun_main.h"
#include "dungeon/dun_unit.h"
#include "dungeon/dungeon_state.h"
#include "dungeon/town/menu_window.h"
#include "effects/skill_registry.h"
#include "frontend/online/login.h"
#include "frontend/online/update_check.h"
#include "effects/spell_registry.h"
#include "gamedata/quest_state.h"
#include "gamedata/user_data_blob.h"
#include "menu2/select_menu.h"
#include "menu2/widgets.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/menu_resources.h"
#include "core/message_loop.h"
#include "core/movie/ds_movie9.h"
#include "core/number_text.h"
#include "core/process.h"
#include "core/registry.h"
#include "core/screenshot.h"
#include "core/settings.h"
#include "core/start_lines.h"
#include "core/startup_settings.h"
#include "core/startup.h"
#include "core/text_literal.h"
#include "core/view.h"
#include "core/registry.h"
#include "core/random.h"
#include "core/timer.h"
#include "framework/effect/effect_view.h"
#include "frontend/disguise.h"
#include "frontend/system_report.h"
#include "frontend/crash_notice.h"
#include "frontend/dialogs/startup_dialog.h"
#include "frontend/display_settings.h"
#include "frontend/title/title_data.h"
#include "frontend/title/title_items.h"
#include "graphics/d3d_application.h"
#include "graphics/d3d_font.h"
#include "graphics/gdiplus.h"
#include "graphics/picture_loader.h"
#include "graphics/model/model_services.h"
#include "platform/dialogs/gtk_session.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/tabbed_dialog.h"
#include "platform/files/base_folders.h"
#include "platform/files/disk_path.h"
#include "platform/files/regular_file.h"
#include "platform/image/png_file.h"
#include "platform/instance_lock.h"
#include "platform/menu/menu_loop_interrupt.h"
#include "platform/process_heap.h"
#include "platform/text_encoding.h"
#include "platform/text/text_engine.h"
#include "platform/video/video_start_error.h"
#include "platform/video/window.h"
#include "scenario/game_state.h"
#include "scenario/message_window.h"
#include "scenario/picture_commands.h"
#include "scenario/scenario_sounds.h"
#include "scenario/save/game_save.h"
#include "scenario/save/save_thumbnail.h"
#include "scenario/save/slot_list.h"
#include "scenario/snapshots.h"
#include "scenario/voice_settings.h"
#include "script/script_error.h"
#include "script/script_files.h"
#include "script/script_stack.h"
#include "script/script_syntax.h"
#include "script/script_system.h"

namespace {

// The journal of draw states the build made by playing the demo's road (a file of the
// program folder; none in a build without one).
constexpr char kDrawStateSeed[] = "draw-states";
// Runs the program as the process drawing the game's states ahead (started by the game).
constexpr char kDrawAheadSwitch[] = "--draw-states-ahead";

std::vector<char> ReadDrawStateSeed() {
  FileInfo info;
  bool in_archive = false;
  if (!LocateFile(kDrawStateSeed, &info, &in_archive)) return {};
  const FileBuffer file = LoadFileBuffer(kDrawStateSeed);
  return std::vector<char>(file.data(), file.data() + file.size());
}

const DwordSetting kCrashMarkers[] = {{"SafetyQuit", &Settings::SafetyQuit}, {"SafetyPause", &Settings::SafetyPause}};
// Read for the run and never written back: a developer turns it on in the settings file.
const DwordSetting kDeveloperSettings[] = {{"DeveloperOverlay", &Settings::DeveloperOverlay}};
const DwordSetting kTextureFilters[] = {{"TextureFilterMin", &Settings::TextureFilterMin},
                                        {"TextureFilterMag", &Settings::TextureFilterMag}};

// An automated run's open menu waits for nobody: as while paused, a frame is counted each
// 60th of a second and the scripted input read, until the run's frame limit.
bool AutomatedMenuIdle() {
  if (MessageLoopTicks() >= CurrentCommandLine().frames) return false;
  ++FrameState().ticks;
  AdvanceInputDevices(0.0, true);
  std::this_thread::sleep_for(std::chrono::milliseconds(16));
  return true;
}

// With --fill-near-pictures N, the frame about to be drawn is filled when a picture is taken
// within N frames after it: the --capture frame at the run's end, or PrintScreen in the
// scripted input (its picture is taken a few frames after the key).
bool FillNearPictures() {
  constexpr long kPictureTakenWithin = 10;
  const CommandLine& cl = CurrentCommandLine();
  const long near = cl.fill_near_pictures;
  if (!cl.capture.empty() && (cl.frames < 0 || MessageLoopTicks() + near >= cl.frames)) return true;
  return ScriptedInputPlayer().PictureNear(near, kPictureTakenWithin);
}

class EngineServices final : public StartupServices {
 public:
  void InitPlatform() override {
    // The machine's facts for the log's "[Information]" block are read on a worker meanwhile.
    PrepareSystemReport();
    if (!platform::InitVideo()) Fail("no display: " + platform::VideoStartError());
    platform::GetDesktopSize(&g_desktopWidth, &g_desktopHeight);
    // The font lookup's configuration loads on a worker while the window and device start.
    platform::text::PrepareEngine();
  }
  void SetResourceFolders(const char* documents_subfolder) override {
    ::SetResourceFolders(documents_subfolder);
  }
  bool CrashNotice() override {
    // A second start ends here, before its crash notice or log step can touch the running
    // game's marker and log.
    if (!failure_.empty()) return false;
    if (!platform::ClaimSingleInstance(kMainWindowClass)) {
      // The player's box speaks Japanese as every other box of the game does; stderr keeps
      // the start-up failure's own line.
      if (platform::HasInteractiveDisplay()) {
        DialogModeScope scope;
        MessageBoxA(nullptr, Sjis(VOSTREL_PRODUCT "は既に起動しています。"), Sjis("エラー"), MB_OK | MB_ICONERROR);
      }
      Fail(VOSTREL_PRODUCT " is already running");
      return false;
    }
    ReadDwordSettings(std::span<const DwordSetting>(kCrashMarkers));
    if (!g_Settings.SafetyQuit) return true;
    // The log step would empty the log that reports the crash: it is kept under its own name,
    // which the notice and its support mail give.
    NameLog();
    KeepLogOfUncleanEnd();
    if (g_Settings.SafetyPause) {
      g_Settings.PauseInactive = 1;
      WriteDwordSetting("PauseInactive");
    }
    return ShowCrashNotice() != 2;
  }
  void CreateLogFile() override {
    NameLog();
    ::CreateLogFile();
  }
  void MountArchives() override {
    ::MountArchives(GetResourcePath(0, "*.pak"));
    GetSystemReport();
    append_pak_found_ = LocateFile("append.pak", nullptr, nullptr);
  }
  void WriteStartLines() override { ::WriteStartLines(append_pak_found_); }
  bool CreateD3DApplication() override {
    if (D3D_CreateApplication()) return true;
    Fail("Direct3D cannot be started", Sjis("Direct3Dを開始できませんでした。"));
    return false;
  }
  void ReadSettings() override { ReadStartupSettings(); }
  void ApplySettings() override {
    ApplyStartupVolumes();
    LoadCursorDefinitions();
  }
  bool CheckStartScript() override {
    // The scripts the game starts with, "_global" and the start script, are read and compiled
    // here, nothing of them runs: a game that cannot start says so before the network question
    // and the start-up dialog, which it would not need. What cannot be loaded is logged as its
    // load logs it. A missing "_global" is no failure (a start script that does without it
    // still starts); its load says so when the game starts. The lookup needs the archives'
    // whole tree, which the cursor definitions have waited for.
    WaitForArchives();
    const std::string start = ScriptResourcePath("start");
    const std::string global = ScriptResourcePath("_global");
    std::string error;
    FileInfo info;
    // (A compile that the quit signal stopped has not failed: start-up ends as a quit.)
    if (LocateFile(global.c_str(), &info, nullptr) && info.size > 0 &&
        CheckScriptFile(global.c_str(), &error) == ScriptCheck::kError)
      return !QuitSignalPending() && FailToStart(start, error, {});
    switch (CheckScriptFile(start.c_str(), &error)) {
      case ScriptCheck::kCompiles: return true;
      case ScriptCheck::kMissing: return FailToStart(start, {}, {});
      case ScriptCheck::kError: break;
    }
    return !QuitSignalPending() && FailToStart(start, {}, error);
  }
  void AskNetwork() override {
    // Nobody can answer without a display: this run stays off the network and the
    // question comes again at the next start that has one.
    ResolveNetworkSettings(platform::HasInteractiveDisplay(), []() -> std::optional<bool> {
      const int answer = MessageBoxA(nullptr,
                                     Sjis("起動時にインターネットで最新の情報を受け取ることが出来ます。\r\n"
                                          "インターネットに接続するように設定しますか？"),
                                     Sjis("確認"), MB_YESNO | MB_ICONINFORMATION);
      // A box closed because the game quits was not answered: the question comes again.
      if (QuitSignalPending()) return std::nullopt;
      return answer == IDYES;
    });
  }
  void ReadAccount() override { ReadUserAccount(); }
  bool UpdateBeingInstalled() override {
    // Only a player at a display is asked: automated runs and runs without a display never
    // reach the update server.
    if (!g_Settings.ConnectNetwork || !g_Settings.AutoUpdate || !platform::HasInteractiveDisplay()) return false;
    return CheckForUpdate(nullptr);
  }
  bool StartupSettingsDialog() override {
    // A run that nobody answers (no display, or one that ends by itself) skips the dialog and
    // starts as its start button would.
    return RunStartupDialog(platform::HasInteractiveDisplay());
  }
  void MarkRunStarted() override {
    // The marker is stored before the window and the device start: a driver that takes the
    // process down while they start is what the next run's crash notice is for.
    g_Settings.SafetyQuit = 1;
    WriteDwordSetting("SafetyQuit");
    // A quit signal from now on clears it at once, also when the watcher must end the game
    // before its own shut-down can (a frame that does not return in time).
    SetQuitMarkerClear([] {
      const DWORD cleared = 0;
      WriteRegistryValue("main", "SafetyQuit", REG_DWORD, &cleared, sizeof cleared);
    });
    font_size_ = DefaultFontSize(static_cast<int>(g_presentParams.BackBufferWidth),
                                 static_cast<int>(g_presentParams.BackBufferHeight));
  }
  bool CreateMainWindow() override {
    PrefetchStartPicturesAndSounds();
    if (!::CreateMainWindow()) {
      Fail("the main window cannot be created", Sjis("ウィンドウを作成できませんでした。"));
      return false;
    }
    SetWindowMode(0);
    RestoreWindowPosition();
    return true;
  }
  void DesktopComposition() override {}
  void StartSound() override {
    LogPrint("\r\n[DirectSound]");
    DirectSound::Create();
    CreateMusicWindow();
  }
  bool CreateDevice() override {
    LogPrint("\r\n[Direct3D]");
    g_presentParams.hDeviceWindow = g_mainWindow;
    // The game's device draws the states of the scenes to come ahead: those of the player's
    // earlier runs, or on a first run those of the demo's road as the build played it.
    platform::gpu::SetDrawStateSeed(ReadDrawStateSeed());
    platform::gpu::KeepDrawStateJournal(true);
    // Processes of this program draw the journal's states not drawn so yet (draw_ahead_process.h).
    if (const std::string self = platform::ExecutablePath(); !self.empty())
      platform::gpu::SetDrawAheadCommand({self, kDrawAheadSwitch});
    const D3DDEVTYPE type = g_d3dApp->deviceType ? g_d3dApp->deviceType : D3DDEVTYPE_HAL;
    if (SUCCEEDED(g_d3dApp->SetDevice(g_d3dApp->adapter, type))) return true;
    DialogModeScope scope;
    MessageBoxA(g_mainWindow,
                Sjis("Direct3Dの初期化に失敗しました。ビデオカードのドライバを更新するか、\r\n"
                     "起動設定を変えてもだめな場合は動作基準を満たしていない可能性があります。"),
                Sjis("エラー"), MB_OK | MB_ICONERROR);
    Fail("the Direct3D device cannot be created");
    return false;
  }
  void AfterDevice() override {
    if (!(g_d3dApp->caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP)) g_Settings.MipMap = 0;
    InstallModelServices();
    D3D_LogMemoryReport();
    // The journal's lines of the device's start come after the device's own block.
    platform::gpu::WriteDrawStateStartLines();
    g_d3dApp->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    UpdateView(static_cast<int>(g_presentParams.BackBufferWidth),
               static_cast<int>(g_presentParams.BackBufferHeight));
    g_windowSetUp = true;
  }
  void StartInput() override {
    InputStartOptions options;
    options.pad_enabled = g_Settings.PadEnable != 0;
    GUID guid;
    DWORD count = 0;
    if (options.pad_enabled && ReadRegistryValue("custom", "PadGUID", &guid, sizeof guid, &count) &&
        count == sizeof guid)
      options.pad_guid = guid;
    StartInputDevices(options);
  }
  bool StartText() override {
    if (GDIPLUS::Initialize()) return true;
    Fail("text drawing cannot be started", Sjis("文字の描画を開始できませんでした。"));
    return false;
  }
  void LoadDefaults() override {
    g_defaultFont.lfHeight = font_size_;
    CSelectMenu::SetDefaultFontHeight(font_size_);
    SetCursorKind(kCursorKindNone);
    ReadDwordSettings(std::span<const DwordSetting>(kTextureFilters));
    ReadDwordSettings(std::span<const DwordSetting>(kDeveloperSettings));
  }
  bool StartGame() override {
    game_started_ = true;
    InstallEffectView();
    efEffect::RegisterSpellEffects();
    efEffect::RegisterSkillEffects();
    // A new game and every scenario reset end a running battle, close the town menus, reset
    // the party record and clear the dungeon's state kept between scenes (opened boxes only
    // for a new game); a new game also empties the quest progress with the awarded feats.
    SetGameResetHook([](bool new_game) {
      velmora::battle::release_running_battle();
      ReleaseTownMenus();
      ClearDungeonState(new_game);
      if (new_game) gamedata::ResetQuestState(true);
    });
    // A game save carries the party and the quest progress; a load checks both before the
    // running game is reset.
    save::GameSaveSections sections;
    sections.saveParty = [](std::vector<std::uint8_t>& body) { return velmora::save_user_data(body); };
    sections.checkParty = velmora::check_user_data;
    sections.loadParty = velmora::load_user_data;
    // The dungeon section: the quest progress, then the dungeon state's block (a save made
    // before the block existed ends after the quest progress and loads with the state cleared).
    sections.saveDungeon = [](std::vector<std::uint8_t>& body) {
      return gamedata::SaveQuestState(body) && SaveDungeonState(body);
    };
    sections.checkDungeon = [](const std::uint8_t*& position, const std::uint8_t* end) {
      const std::uint8_t* next = gamedata::CheckQuestState(position, end);
      if (next && next != end) next = CheckDungeonState(next, end);
      if (next) position = next;
      return next != nullptr;
    };
    sections.loadDungeon = [](const std::uint8_t*& position, const std::uint8_t* end) {
      const std::uint8_t* next = gamedata::LoadQuestState(position, end);
      if (next && next == end) {
        ReleaseDungeonUnits();
        ClearDungeonState(true);
      } else if (next) {
        next = LoadDungeonState(next, end);
      }
      if (next) position = next;
      return next != nullptr;
    };
    save::SetGameSaveSections(sections);
    // A battle process that is not (or no longer) a working battle system holds the snapshot.
    SetBattleBusyQuery(
        [] { return FindProcess("battle") != nullptr && velmora::battle::find_battle() == nullptr; });
    // A slot copy or swap cut short by a crash gets its slots back before anything reads them.
    save::SaveSlots().RecoverSlotBackups();
    InitGameState(true);
    LoadVoiceSettings();
    CSelectMenu::SetDefaultFrame(GetResourcePath(22, "frame.png"));
    // Workers decode the pictures each script names while the frames before them run, from
    // the frame after its load on: a restart loads the start script and opens the title in one
    // frame, and the title keeps them waiting until it goes (see the frame host).
    SetScriptSourceObserver([](const std::string& source) { PrefetchScriptPictures(source, true); });
    const std::string start = ScriptResourcePath("start");
    if (ExecScript(start.c_str(), "top")) return true;
    // A start script stopped by the quit signal has not failed: start-up ends as a quit.
    if (QuitSignalPending()) return false;
    return FailToStart(start, GlobalScriptError(), LastScriptError());
  }
  void RunMessageLoop() override {
    SetFrameHost(&EngineFrameHost());
    MessageLoopHooks hooks;
    hooks.frame_limit = CurrentCommandLine().frames;
    hooks.each_turn = [] {
      // Without a window to close (it has gone already) the loop ends as the window's end would.
      if (!TakeQuitSignal()) return;
      if (g_mainWindow)
        PostMessageA(g_mainWindow, WM_APP_CLOSE_NOW, 0, 0);
      else
        PostQuitMessage(0);
    };
    hooks.take_input_changed = TakeInputChanged;
    // A paused automated run still reads its scripted input (a second Pause, a focus gained).
    hooks.paused_frame = [] { AdvanceInputDevices(0.0, true); };
    // A menu of the menu bar runs a loop of its own: a quit signal closes it first.
    platform::SetMenuLoopInterrupt(QuitSignalPending);
    // Under a desktop dialog the game draws no frame: an uncovered window shows the last one.
    platform::SetModalRepaint([] {
      if (g_d3dApp && g_d3dApp->device) g_d3dApp->device->PresentAgain();
    });
    if (hooks.frame_limit >= 0) platform::SetMenuLoopIdle(AutomatedMenuIdle);
    HACCEL accelerators = LoadAcceleratorResource(kGameAccelerators);
    hooks.translate_accelerator = [accelerators](const MSG& msg) {
      return TranslateAcceleratorA(msg.hwnd, accelerators, &msg) != 0;
    };
    SetQuitSignalInLoop(true);
    const bool ended_normally = ::RunMessageLoop(hooks);
    SetQuitSignalInLoop(false);
    platform::SetMenuLoopInterrupt(nullptr);
    platform::SetMenuLoopIdle(nullptr);
    platform::SetModalRepaint(nullptr);
    // The capture is the last presented frame: it is read before the scenario's reset, whose
    // teardown (the battle's release among it) may still draw into the back buffer.
    WriteCapture();
    // A run that ends by itself reports what its last frame cost the device (the speed table
    // reads it from the battle's command screen).
    if (hooks.frame_limit >= 0 && ended_normally) {
      if (FrameState().picture_presented) {
        LogPrint("draws: the last picture presented took %llu draws",
                 static_cast<unsigned long long>(platform::gpu::g_glDrawsOfPresentedFrame));
        LogPrint("draws: the last picture presented cleared %llu pixels",
                 static_cast<unsigned long long>(platform::gpu::g_glClearedPixelsOfPresentedFrame));
        LogPrint("programs: %llu built, %llu let go when idle and built again, %llu of those in the middle of a scene",
                 static_cast<unsigned long long>(platform::gpu::g_glProgramsBuilt),
                 static_cast<unsigned long long>(platform::gpu::g_ffProgramsBuiltAgain),
                 static_cast<unsigned long long>(platform::gpu::g_ffProgramsBuiltAgainInScene));
        LogPrint("storage: %llu textures and depth buffers made, %llu took the storage of one let go of lately",
                 static_cast<unsigned long long>(platform::gpu::g_glStorageMade),
                 static_cast<unsigned long long>(platform::gpu::g_glStorageReused));
      } else {
        LogPrint("draws: no picture was presented");
      }
    }
    if (ended_normally) {
      // The marker's durable write runs while the scenario, the device and the window are
      // taken down; shut-down waits for it at its end. A run that dies before then counts
      // as not ended normally.
      g_Settings.SafetyQuit = 0;
      end_marker_.Start("SafetyQuit");
    }
    DestroyAcceleratorTable(accelerators);
  }

  // The scenario back to its start state: its script frames and their "Script" processes
  // are released with the process stack, so nothing of the run outlives it. A start that
  // ended before the game (a start script that cannot run, the start-up dialog cancelled)
  // left it there: the reset, which sets the scripts up for a new game, would run the game's
  // "_global" and its hooks while the program ends (and report again what kept it from
  // starting).
  void ResetScenario() override {
    if (!game_started_) return;
    ::ResetScenario();
    SaveLastVoices();
    CSelectMenu::DeleteAll();
    // The title's items hold textures; its gallery tables go with the run.
    CloseTitleBalloon();
    DestroyTitleItemList();
    ResetTitleData();
  }
  void DeleteScriptHost() override {
    SetScriptSourceObserver(nullptr);
    ReleaseScript();
    g_quitting = true;
  }
  void ReleaseCursorsAndFonts() override {
    ReleaseCursorImages();
    ReleaseFpsLineFont();
    D3D_ReleaseAllFonts();
  }
  void StopText() override { GDIPLUS::Shutdown(); }
  void ReleaseDevices() override {
    // A disguise still current puts the sound, title and menu back and saves the
    // notepad's memo while all of them still exist.
    EndDisguiseAtExit();
    // The movie draws through the device and plays through the sound device.
    CloseMovie();
    ShutdownInput();
    WriteCapture();  // a run that never reached the loop: whatever the device holds
    SetFrameHost(nullptr);
    // Menus hold device textures and fonts.
    CSelectMenu::DeleteAll();
    CSelectMenu::SetDefaultFrame(nullptr);
    menu2::GetWidgets().HideBalloon(0);
    ReleaseSnapshotTextures();
    ClearDunUnitList();  // the list's nodes; units still alive are not destroyed
    // Pictures and sounds still being decoded ahead are waited for, those queued dropped; a
    // screenshot still being written is finished, and so is a save's thumbnail.
    EndPictureLoader();
    EndSoundPrefetch();
    WaitForScreenshots();
    save::FinishThumbnailWrites();
    delete g_d3dApp;  // releases every device object and clears the image cache
    g_d3dApp = nullptr;
    // The music window goes before the device, so its streaming thread is joined first.
    DestroyMusicWindow();
    DirectSound::Destroy(g_directSound);
    g_directSound = nullptr;
  }
  void ShutdownPlatform() override {
    StopLogin();
    if (g_mainWindow) DestroyWindow(g_mainWindow);
    platform::ShutdownVideo();
    end_marker_.Wait();
  }

  bool QuitRequested() override {
    const int sig = TakeQuitSignal();
    if (!sig) return false;
    LogPrint("start-up: signal %d quits the game before its first frame", sig);
    // The run ends as a quit does: the crash marker, if set already, goes back to 0.
    if (g_Settings.SafetyQuit) {
      g_Settings.SafetyQuit = 0;
      end_marker_.Start("SafetyQuit");
    }
    return true;
  }

  int ExitCode() override { return failure_.empty() && !capture_failed_ ? 0 : 1; }
  const std::string& Failure() const { return failure_; }

 private:
  // Start-up cannot do its job: the reason goes to the log, to a message box when there is
  // a display and a `box` text is given (CP932, in the player's language, as every box of the
  // game), and (by RunProgram) to stderr with a non-zero exit code.
  // `shown`: what stderr says, when it differs from the log's line.
  void Fail(const std::string& why, const std::string& box = {}, const std::string& shown = {}) {
    if (!failure_.empty()) return;
    failure_ = shown.empty() ? why : shown;
    // A start that fails before its log step writes no log (a second start leaves the running
    // game's alone): a log line would only repeat on stderr what RunProgram says there.
    if (LogStarted()) LogPrint("start-up: %s", why.c_str());
    if (!box.empty() && platform::HasInteractiveDisplay()) {
      DialogModeScope scope;
      MessageBoxA(g_mainWindow, box.c_str(), Sjis("エラー"), MB_OK | MB_ICONERROR);
    }
  }

  // The start script cannot run: the game data, "_global" (`global_error`) or the start
  // script (`start_error`) is the cause. The log names files by the engine's paths; stderr and
  // the box by their real ones. Always false.
  bool FailToStart(const std::string& start, const std::string& global_error, const std::string& start_error) {
    const StartFailureReason logged = StartScriptFailure(start, global_error, start_error, false);
    const StartFailureReason shown = StartScriptFailure(start, global_error, start_error, true);
    Fail(logged.text, std::string(Sjis("ゲームを起動できません。\r\n")) + shown.box, shown.text);
    return false;
  }

  // The log's file: "Vostrel.log" in the user's write folder.
  static void NameLog() {
    if (const char* path = GetResourcePath(5, VOSTREL_PRODUCT ".log"); *path) SetLogPath(path);
  }

  // Workers decode the pictures and the sounds the start script names, and the message
  // windows' backgrounds, while the window and the device start.
  static void PrefetchStartPicturesAndSounds() {
    const std::string start = ScriptResourcePath("start");
    std::string text;
    if (LocateFile(start.c_str(), nullptr, nullptr) && ReadScriptFile(start.c_str(), &text)) {
      PrefetchScriptPictures(text);
      PrefetchScriptSounds(text);
    }
    PrefetchMessageBackgrounds();
  }

  // Writes the --capture picture once. The picture is the run's job: one that cannot be
  // written is said on the terminal with the system's reason, and the run fails.
  void WriteCapture() {
    static bool written = false;
    const std::string& path = CurrentCommandLine().capture;
    if (written || path.empty() || !g_d3dApp || !g_d3dApp->HasDevice()) return;
    written = true;
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    std::string why;
    if (!g_d3dApp->ReadBackBuffer(pixels, &w, &h))
      why = "the picture cannot be read back";
    else if (!platform::WritePngFile(path, w, h, pixels.data()))
      why = platform::FileErrorText(errno);
    if (why.empty()) return;
    capture_failed_ = true;
    LogPrint("capture: cannot write \"%s\": %s", path.c_str(), why.c_str());
    std::fprintf(stderr, "vostrel: --capture: cannot write \"%s\": %s\n", path.c_str(), why.c_str());
  }

  int font_size_ = 20;
  bool capture_failed_ = false;  // the --capture picture could not be written
  bool game_started_ = false;    // start-up came to the game's start (StartGame)
  bool append_pak_found_ = false;  // "append.pak" among the mounted archives
  BackgroundSettingWrite end_marker_;  // "SafetyQuit" back to 0 after a normal end
  std::string failure_;
};

}  // namespace

// Why a --data folder cannot be the program folder.
static std::string NotAFolder(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    return errno == ENOENT ? "no such folder" : std::string("cannot be opened (") + std::strerror(errno) + ")";
  if (!S_ISDIR(st.st_mode)) return "not a folder (the folder that holds the game's *.pak archives)";
  return "cannot be opened";
}

// Why a picture cannot be written at `path` (a folder there, its folder missing or not
// writable), or empty when it can be.
static std::string UnwritableFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return "it is a folder";
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  if (::stat(folder.c_str(), &st) != 0) return std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return std::strerror(ENOTDIR);
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return std::strerror(errno);
  return "";
}

int RunProgram(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], kDrawAheadSwitch) == 0) return platform::gpu::RunDrawAheadProcess(argc, argv);
  // A quit signal from now on waits for the watcher, which starts with the game's services.
  BlockQuitSignals();
  // Before any thread starts and before the device makes its targets (see process_heap.h).
  platform::PlaceHeapOnLargePages();
  // The scripts, the log and the data readers run here: numbers keep "." whatever a library
  // makes of the process's locale.
  KeepThreadInCLocale();
  CommandLine cl = ParseCommandLine(argc, argv);
  if (!cl.error.empty()) {
    // One line, the reason in it: the options' list would bury it.
    std::fprintf(stderr, "vostrel: %s (vostrel --help lists the options)\n", cl.error.c_str());
    return 2;
  }
  if (cl.help) {
    std::fputs(CommandLineUsage(), stdout);
    return 0;
  }
  if (cl.version) {
    std::printf("%s %s\n", VOSTREL_DESCRIPTION, VOSTREL_VERSION_STRING);
    return 0;
  }
  // A player's terminal shows what the game tells the player (a failed start's reason, last);
  // the log file keeps every line. VOSTREL_LOG_STDERR=1 copies the log's lines there as well.
  const char* echo = std::getenv("VOSTREL_LOG_STDERR");
  SetLogEchoed(echo && std::strcmp(echo, "1") == 0);
  if (!cl.data_dir.empty() && !platform::SetProgramFolder(cl.data_dir)) {
    std::fprintf(stderr, "vostrel: --data %s: %s\n", cl.data_dir.c_str(), NotAFolder(cl.data_dir).c_str());
    return 2;
  }
  // A picture asked for is the run's job: a place it cannot be written is said before the run.
  for (const auto& [option, path] :
       {std::pair{"--capture", &cl.capture}, std::pair{"--dialog-capture", &cl.dialog_capture}})
    if (!path->empty())
      if (const std::string why = UnwritableFile(*path); !why.empty()) {
        std::fprintf(stderr, "vostrel: %s: cannot write \"%s\": %s\n", option, path->c_str(), why.c_str());
        return 2;
      }
  if (!cl.input.empty()) {
    std::string problem;
    if (!PrepareInputScript(cl.input, &problem)) {
      std::fprintf(stderr, "vostrel: --input: %s\n", problem.c_str());
      return 2;
    }
  }
  // Without a display the game would run unseen for ever; headless runs say so.
  if (!std::getenv("SDL_VIDEODRIVER") && !platform::HasInteractiveDisplay()) {
    std::fputs("vostrel: no display (for a run without one set SDL_VIDEODRIVER=offscreen)\n", stderr);
    return 1;
  }
  if (!OpenFrameTimes(cl.frame_times)) {
    std::fprintf(stderr, "vostrel: --frame-times: cannot write \"%s\": %s\n", cl.frame_times.c_str(),
                 std::strerror(errno));
    return 2;
  }
  CurrentCommandLine() = cl;
  if (cl.fill_near_pictures >= 0) platform::gpu::SetFillPolicy(FillNearPictures);
  // A player's run with "Vsync" on shows at most one picture a refresh, also where the buffer
  // swap does not wait for the display; a run that ends by itself keeps its own frame clock and
  // goes as fast as the machine lets it.
  platform::gpu::SetRefreshPacing(cl.frames < 0);
  platform::SetDialogCapturePath(cl.dialog_capture);
  if (cl.frames >= 0) {
    // Nobody answers questions in a run that ends by itself: a box or dialog would hold it for
    // ever. They take their default answers (logged), and the first-run network question is
    // left for a start that has a player.
    platform::SetUnattendedRun(true);
    // An automated run plays the same every time: the clock moves on one 60th of a second a
    // frame whatever the machine's load, and the random numbers start from a fixed seed.
    UseFrameClock(1.0 / 60.0);
    SeedRandomNumbers(1);
  }
  HoldLogUntilCreated();
  // Before the driver starts, and before any thread does (it changes the environment).
  if (const std::string line = platform::gpu::GuardDriverDiskCache(); !line.empty()) LogPrint("%s", line.c_str());
  InstallEngineHosts();
  StartQuitSignalWatcher();
  // A desktop dialog open when a quit signal comes closes unanswered, so the game quits.
  platform::SetDialogQuitPoll(QuitSignalPending);
  EngineServices services;
  const int code = RunStartupSequence(services);
  FinishSystemReportWork();
  platform::SetDialogQuitPoll(nullptr);
  StopQuitSignalWatcher();
  CloseFrameTimes();
  platform::SetUnattendedRun(false);
  // A dialog's picture asked for is the run's job as the last frame's is.
  int status = code;
  if (const std::string why = platform::DialogCaptureFailure(); !why.empty()) {
    std::fprintf(stderr, "vostrel: --dialog-capture: cannot write \"%s\": %s\n", cl.dialog_capture.c_str(),
                 why.c_str());
    if (!status) status = 1;
  }
  if (code && !services.Failure().empty())
    std::fprintf(stderr, "vostrel: %s\n", platform::Cp932ToUtf8(services.Failure()).c_str());
  return status;
}
