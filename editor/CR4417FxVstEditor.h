#pragma once
// CR4417FxVstEditor: the plug-in's editor object, a 384 x 80 window. It receives every
// notification of the plug-in core in its mailbox (CR4417FxEditorMailbox) and turns them, on its
// idle pass, into updates of what is visible. Notifications may come from the audio thread (an
// effect change applied at the end of a block, a MIDI program change, a tempo change), so they
// only set flags and pending values.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "editor/CR4417FxHostPort.h"
#include "editor/CR4417FxPanelSnapshot.h"
#include "editor/CR4417VstEditorBase.h"

class CR4417FxVst;
class CR4417FxControlLayer;
class CR4417FxZModLayer;
class CR4417FxProgListLayer;
class CR4417FxAboutLayer;
class CR4417FxLayerBase;
class CR4417FxGlobalSettingsLayer;
class COrvPopupMenu;

class CR4417FxVstEditor : public CR4417VstEditorBase
{
public:
    static constexpr int16_t kWidth = 384;
    static constexpr int16_t kHeight = 80;

    // Attaches itself to effect: its editor, and the mailbox of its notifications.
    explicit CR4417FxVstEditor(CR4417FxVst* effect);
    ~CR4417FxVstEditor() override;

    // ---- UI thread (host UI thread or idle pass, UI lock held) ----
    // Open holds the process's skin table (SharedBitmapTable.h) before the window and its layers
    // are built; close releases it after they are gone.
    bool open(void* parent) override;
    void close() override;
    // The host's idle call, on its UI thread with nothing of ours held: the toolkit's idle, then
    // the host display update that an effect menu pick, a MIDI program change or a name edit
    // left pending (the idle thread may not call the host itself).
    void idle() override;
    // Window creation: the panel of the plug-in's current effect is built by the next idle pass.
    bool CreateBaseLayer() override;
    // Window destruction: the panel goes before the window's own layers.
    void DestroyLayers() override;
    // The panel shown, null while the window is closed or before its first idle pass.
    CR4417FxControlLayer* GetControlLayer() const { return m_pControlLayer; }
    // Fills the process's skin bitmap table (SharedBitmapTable.h), and empties it while no editor
    // uses it; each under the table's lock.
    static void LoadBitmaps();
    static void FreeBitmaps();

    // ---- Menus and pop-up layers (UI thread, UI lock held) ----
    // Panels and layers ask for a menu or a pop-up here; the menus are tracked at once, the
    // pop-up layers are opened and closed by the next idle pass from the wanted flags.
    // x, y: editor client coordinates.
    void ShowMainMenu(int32_t x, int32_t y);
    void ShowEffectMenu(int32_t x, int32_t y);
    void ShowProgramMenu(int32_t x, int32_t y);
    // The current program through the system clipboard under the private format "TFXP": one
    // preset chunk. Paste refuses a block shorter than a chunk and a chunk the plug-in rejects,
    // changing nothing; both answer whether the program went across.
    bool CopyProgram();
    bool PasteProgram();
    // The text of program item index: "%03d:" and at most 16 characters of name.
    static constexpr int32_t kProgramItemBytes = 32;
    static void FormatProgramItem(char (&text)[kProgramItemBytes], int32_t index, const char* name);
    // The ZMod pop-up at (x, y) for the slot of three parameters: source, amount (< 0: a slot
    // without amount knob) and value.
    void ShowZModLayer(int32_t x, int32_t y);
    void SetZModParams(int32_t source, int32_t amount, int32_t value);
    // What the last ShowZModLayer and SetZModParams asked for; a null pointer skips its value.
    void GetZModRequest(
        int32_t* x, int32_t* y, int32_t* source, int32_t* amount = nullptr, int32_t* value = nullptr) const;
    // The program list in mode 0 browse, 1 write, 2 file: the plug-in's write mode follows, and
    // an open list takes the mode at once.
    void ShowProgList(int32_t mode);
    // The program-list mode asked for before the current one (-1 before any).
    int32_t GetPrevProgListMode() const { return m_nPrevProgListMode; }
    // A menu being tracked by a panel, a layer or the program menu: an effect change, a program
    // change or a chunk cancels it, so its pick is ignored. The menu's owner clears it after
    // Track returns.
    void SetTrackingMenu(COrvPopupMenu* menu) { m_pTrackingMenu = menu; }
    void ClearTrackingMenu() { m_pTrackingMenu = nullptr; }
    void CancelTrackingMenu();
    // Where the pop-ups and the panel sit in the window: (0, 0).
    void GetPopupOrigin(int32_t* x, int32_t* y) const;
    // The menus the ZMod pop-up and the global settings page track; null while the window is
    // closed.
    COrvPopupMenu* GetZModSourceMenu() const { return m_pZModSourceMenu; }
    COrvPopupMenu* GetCcMenu() const { return m_pCcMenu; }
    // Tracks menu at (x, y) as the tracking menu, inside the menu's modal scope. -1 when nothing
    // was chosen, and also when the pick no longer refers to what it was made on: the window
    // closed, or the program, the effect or the whole state changed while the menu was open.
    // The pop-up layers track the ZMod source and CC menus through it. What it compares across
    // its loop is the mailbox's GetStateSerial.
    int32_t TrackMenu(COrvPopupMenu* menu, int32_t x, int32_t y);
    COrvPopupMenu* GetMainMenu() const { return m_pMainMenu; }
    COrvPopupMenu* GetEffectMenu() const { return m_pEffectMenu; }
    COrvPopupMenu* GetProgramMenu() const { return m_pProgramMenu; }
    UINT GetProgramClipboardFormat() const { return m_nProgramFormat; }
    CR4417FxZModLayer* GetZModLayer() const { return m_pZModLayer; }
    CR4417FxProgListLayer* GetProgListLayer() const { return m_pProgListLayer; }
    CR4417FxAboutLayer* GetAboutLayer() const { return m_pAboutLayer; }
    CR4417FxGlobalSettingsLayer* GetGlobalSettingsLayer() const { return m_pGlobalLayer; }
    // The one way from this editor's UI code to the host (CR4417FxHostPort.h).
    CR4417FxHostPort& GetHostPort() { return *m_hostPort; }

    // What the next idle pass opens (true) or closes (false). Written by the menus, the panels
    // and the layers' close actions on the UI thread, read by the idle pass; both hold the UI
    // lock.
    bool m_bZModWanted = false;
    bool m_bProgListWanted = false;
    bool m_bAboutWanted = false;
    bool m_bGlobalWanted = false;
    // The idle pass. Takes what the notifications raised and the panels' snapshot under a short
    // try-lock of the instance mutex, then builds, draws and presents without it, the panels and
    // pop-ups reading the snapshot (a panel pass); a pass that finds the mutex busy leaves
    // everything raised, its elapsed time and the previous snapshot for the next. Switches the
    // panel only while no loop of this editor runs (a handler of the old panel may be on the
    // stack below it); the old panel then takes no input until it is replaced. Other editors'
    // loops do not hold it back. Its host calls wait in the host port for the host's thread.
    void OnIdle() override;
    // The effect code of the panel shown, four blanks before the first one is built.
    int32_t GetPanelCode() const { return m_nPanelCode; }
    // What the panels and pop-ups show of the plug-in (UI lock held). Inside a panel pass: the
    // snapshot the pass took. Elsewhere (a control handler on the host's UI thread): its values
    // read again now, waiting for the instance lock for that read only; the meters stay as the
    // last pass took them.
    const CR4417FxPanelSnapshot& GetShownState();

protected:
    // The idle pass, UI lock held, instance lock not held: the panels update what they show from
    // the changes and the pass's snapshot; programName is the name in the snapshot (when the
    // changes name it).
    virtual void ApplyChanges(const CChanges& changes, const char* programName);

private:
    // Any thread: EndCaptureSoon.
    void EndDragSoon() override;
    // Builds the panel for m_nPendingPanelCode in the open window, in place of the one shown.
    void CreateControlLayer();
    // The idle pass: the panel due (of a changed effect, or again in the skin in force) is built
    // in place of the one shown once no modal loop runs; a panel of an effect the plug-in no
    // longer has takes no input until then.
    void BuildPendingPanel();
    // A panel from make, created and shown in the window; null (and nothing left of it) when it
    // fails, an exception included.
    template <class Make>
    CR4417FxControlLayer* BuildPanel(Make make);
    void DestroyControlLayer();
    bool IsWindowReady() const;
    // A modal loop started from this editor's windows runs, or one that no editor owns.
    bool IsModalLoopRunning() const;
    // The same, of the loops started from the window open now: loops of a window closed under
    // them return only into what that window left (retired panels, pop-ups and menus, a parked
    // program list), so the next window builds and switches its own panel and pop-ups.
    bool IsWindowLoopRunning() const;
    // The end of one of this editor's window messages, or its loop's start: what it held back
    // for the host goes out.
    void OnUiLockReleased() override;
    bool TakesInput() const override;
    void ForgetEffect() override;

    // The drawing check of every editor: drawing with the instance lock held is a broken rule.
    static void CheckNoInstanceLock(const char* where);
    // Window creation and destruction of the five menus.
    void CreateMenus();
    void DestroyMenus();
    void CreateMainMenu();
    void CreateEffectMenu();
    void CreateZModSourceMenu();
    void CreateCCMenu();
    bool CreateProgramMenu();
    // Destroys and deletes menu; one being tracked right now is cancelled and kept until its
    // Track returns (the frame below the menu loop still uses it).
    void DestroyMenu(COrvPopupMenu*& menu);
    void MakeCurrentBankDefault();
    // Idle pass, instance mutex held: the effect chosen in the effect menu.
    void ApplyPendingGuiEffect();
    // Idle pass: menu texts that follow the CC assignments and the current program's name,
    // rewritten only while no menu loop runs.
    void UpdateMenuTexts(uint32_t kinds);
    // The idle pass's pop-up step: each layer wanted and absent is opened, each present and no
    // longer wanted is closed; then every open layer gets its tick.
    void SyncPopupLayers();
    void SyncZModLayer();
    void SyncAboutLayer();
    void SyncProgListLayer();
    void SyncGlobalSettingsLayer();
    void IdlePopupLayers(uint32_t elapsedMs);
    // The idle pass's program, name and chunk changes for an open program list.
    void ApplyProgListChanges(const CChanges& changes);
    // Deletes the program lists parked while a dialog of theirs ran, once no modal loop runs.
    void FreeParkedProgList();
    // Window destruction: every pop-up layer goes, wanted flags cleared.
    void DestroyPopupLayers();
    // Deletes the panels retired by a close under a modal loop, once no modal loop runs.
    void FreeRetiredPanels();

    CR4417FxHostPort::Owner m_hostPort;
    CR4417FxControlLayer* m_pControlLayer = nullptr;    // owned
    CR4417FxZModLayer* m_pZModLayer = nullptr;          // owned
    CR4417FxProgListLayer* m_pProgListLayer = nullptr;  // owned
    // Owned: lists taken out of the window while their dialog or message box ran (the run
    // returns into it; a window opened again meanwhile may park one more); deleted when no modal
    // loop runs any more.
    std::vector<CR4417FxProgListLayer*> m_parkedProgLists;
    CR4417FxAboutLayer* m_pAboutLayer = nullptr;            // owned
    CR4417FxGlobalSettingsLayer* m_pGlobalLayer = nullptr;  // owned
    int32_t m_nZModX = 0, m_nZModY = 0;
    int32_t m_nZModSource = 0, m_nZModAmount = 0, m_nZModValue = 0;
    int32_t m_nProgListMode = -1, m_nPrevProgListMode = -1;
    COrvPopupMenu* m_pMainMenu = nullptr;  // owned, the five while the window exists
    COrvPopupMenu* m_pEffectMenu = nullptr;
    COrvPopupMenu* m_pZModSourceMenu = nullptr;
    COrvPopupMenu* m_pCcMenu = nullptr;
    COrvPopupMenu* m_pProgramMenu = nullptr;
    COrvPopupMenu* m_pTrackingMenu = nullptr;  // not owned
    COrvPopupMenu* m_pRetiredMenu = nullptr;   // owned: destroyed while its Track ran
    // Pop-up layers the window lost while a modal loop ran, whose handlers may still be on the
    // stack below it: out of the window's stack, deleted once no loop runs.
    std::vector<std::unique_ptr<CR4417FxLayerBase>> m_retiredPopups;
    std::vector<CR4417FxControlLayer*> m_retiredPanels;  // owned: closed under a modal loop
    UINT m_nProgramFormat = 0;                           // the registered "TFXP" clipboard format
    bool m_bZModMenuTextsDue = false;
    bool m_bProgramMenuNameDue = false;
    bool m_bHoldsSkinTable = false;  // host UI thread only, between open and close
    // UI side only (idle pass and window creation, UI lock held).
    int32_t m_nPendingPanelCode;
    int32_t m_nPanelCode;
    bool m_bPanelOfCurrentEffectDue = false;
    // Parameter 13 as the last idle pass read it: the skin panels and pop-ups are made in.
    int32_t m_nSkinInForce = 0;
    bool m_bPanelStale = false;  // the panel shown is of another effect than the plug-in's
    // The effect chosen in the effect menu (UI thread), applied by the idle pass; blanks: none.
    std::atomic<int32_t> m_nPendingGuiEffect;
    // UI lock held: taken by the idle pass's locked step, read by the panels (GetShownState).
    CR4417FxPanelSnapshot m_shown;
};
