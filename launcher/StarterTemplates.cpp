/*
 * Holds the text of the nine files writeStarterGame writes for a new game, listed in
 * kStarterFiles, each passed through fill before it is written. Config.xml names title.txt as the
 * first script. Its Start button, or a click, jumps to lib.txt's begin, which builds the reading
 * screen and then jumps to story.txt. The last line of story.txt returns to title.txt's again
 * bookmark. menu.txt, settings.txt and gamemenu.txt are reached by script calls from buttons and
 * end in script_fin. The texts are raw literals with the default delimiter, so none may contain a
 * closing parenthesis followed by a double quote.
 */
#include "StarterTemplates.h"

namespace qlplay {

namespace {

// Width and Height carry the design size as marks, so fill turns them into the size given to
// --new. For 1920x1080, sx is 1920/1280.0 = 1.5, so @X1280 becomes lround(1280 × 1.5) = 1920. This
// file ends in .xml, so its @TITLE is XML-escaped: a title A&B is written as A&amp;B.
// InitialScript, MsgboxScript and MenuScript name files of kStarterFiles relative to Scripts/.
// CommandFile names Config/commands.xml beside it. SaveData is one of the folders writeStarterGame
// creates before writing.
const char* const kConfig = R"(<?xml version="1.0" encoding="utf-8"?>
<Tessary>
	<!-- MenuScript: the game menu a right click or Escape opens while reading. PlayerSettings: where the
	     player's settings are kept (in the player's data folder), read over the GameSettings below. -->
	<Settings NovelTitle="@TITLE" InitialScript="system/title.txt" Width="@X1280" Height="@Y720" ApplicationSize="Window" CommandFile="commands.xml" MsgboxScript="system/msgbox.txt" MenuScript="system/gamemenu.txt" PlayerSettings="SaveData/settings.xml" />
	<GameSettings sysWaitInputIcon="wait_icon.png" sysMasterVolume="100" sysBgmVolume="80" sysSfxVolume="100" sysVoiceVolume="100" sysTextSpeed="20" sysAutoSpeed="50" sysAutoWait="1000" sysTextSkipMethod="1" recordLastPlay="on" selfVoicing="off" />
</Tessary>
)";

// Named by CommandFile in Config.xml. It holds no marks, so fill copies it unchanged; any @X, @Y
// or @S followed by a digit, or any @TITLE or @FONT, added here would still be replaced. Each
// keyword's custom spelling is identical to its name, and the Commands list is empty. The four
// DisplayStrings give the wording of the quit, overwrite, delete and load questions.
const char* const kCommands = R"(<?xml version="1.0" encoding="utf-8"?>
<ScriptStrings>
	<DisplayStrings>
		<string name="Msg_endGame" custom="Quit the game?" />
		<string name="Msg_saveOverwrite" custom="Overwrite this save?" />
		<string name="Msg_saveDelete" custom="Delete this save?" />
		<string name="Msg_loadConfirm" custom="Load this save?" />
	</DisplayStrings>
	<Commands />
	<Keywords>
		<Types>
			<type name="all" custom="all" />
			<type name="cg" custom="cg" />
			<type name="bg" custom="bg" />
			<type name="textbox" custom="textbox" />
			<type name="sfx" custom="sfx" />
			<type name="voice" custom="voice" />
			<type name="sysButton" custom="sysButton" />
			<type name="camera" custom="camera" />
			<type name="backlog" custom="backlog" />
			<type name="bgm" custom="bgm" />
		</Types>
		<CmdOptions>
			<option name="buttonSelect" custom="buttonSelect" />
			<option name="msgboxSelect" custom="msgboxSelect" />
			<option name="movieFin" custom="movieFin" />
			<option name="userCanEnd" custom="userCanEnd" />
			<option name="noCamera" custom="noCamera" />
			<option name="ignoreTrans" custom="ignoreTrans" />
			<option name="none" custom="none" />
			<option name="repeat" custom="repeat" />
			<option name="left" custom="left" />
			<option name="middle" custom="middle" />
			<option name="right" custom="right" />
			<option name="vertical" custom="vertical" />
			<option name="left.right" custom="left.right" />
			<option name="up.down" custom="up.down" />
		</CmdOptions>
	</Keywords>
</ScriptStrings>
)";

// The title bookmark runs once, at start. It sets the two save-page variables that menu.txt's six
// slots rely on, draws the screen through show, and then waits before starting the story. again
// redraws through show without that wait and without a jump, so a finished story rests on the
// title. At 1920x1080 the title text lands at @X100 @Y170 → 150, 255 in size @S60 → 90. Here
// @TITLE is the one-line title, unescaped because the file is not .xml. The buttons sit on layer
// 4, above the title text on 3.
const char* const kTitle =
    R"(// The title screen, the first script the game runs. Part of the starter game's plumbing (Scripts/system/):
// you need not change anything here; your story is Scripts/story.txt.
bookmark title
// Save pages: six slots a page, five pages (the save and load screens are in menu.txt).
var vn_slotsPerPage = 6
var vn_slotPageMax = 5
script system/title.txt show
// A click anywhere but on a button starts the story, as Start does.
wait
jump system/lib.txt begin

// The title picture, the music and the four buttons.
bookmark show
clear
bg title.png
bgm theme.ogg repeat
text gameTitle @X100 @Y170 3 @FONT @S60 @TITLE
sysButton startBtn button.png button_hover.png @X100 @Y330 4 jump system/lib.txt begin
btnText startBtn @FONT @S26 "Start
sysButton loadBtn button.png button_hover.png @X100 @Y410 4 script system/menu.txt load
btnText loadBtn @FONT @S26 "Load
sysButton settingsBtn button.png button_hover.png @X100 @Y490 4 script system/settings.txt
btnText settingsBtn @FONT @S26 "Settings
sysButton quitBtn button.png button_hover.png @X100 @Y570 4 endGame
btnText quitBtn @FONT @S26 "Quit
script_fin

// After an ending (jump system/title.txt again): the title once more; its buttons start, load or quit.
// The script rests here, so a run of qlplay --autoplay ends at this point.
bookmark again
script system/title.txt show
)";

// begin is reached both from Start and from a click on the title. It clears the title, builds the
// reading screen by calling screen, and then jumps to story.txt, so the story starts with the
// screen already up. Every mark scales with the game: at 2560x1440 the message box @X80 @Y540,
// sized @X1120 by @Y140, becomes 160, 1080, sized 2240 by 280. The quick-menu buttons step 120
// design pixels apart on layer 9, above the name label on 7. The backlog box sits on layer 30,
// below msgbox.txt's 40.
const char* const kLib =
    R"(// The reading screen of the starter game: the message box, the name box, the quick menu and the backlog.
// Part of the starter game's plumbing (Scripts/system/): you need not change anything here.

// Start: the title goes, the reading screen comes, the story begins.
bookmark begin
clear
script system/lib.txt screen
jump story.txt

// The message box, the speaker's name box, the quick menu and the backlog's box. H or the middle button
// hides the message window: every entity on the text box's layer (6) and above, so the frame shares it.
bookmark screen
cg msgFrame textbox.png @X40 @Y500 6
textbox box @X80 @Y540 6 @X1120 @Y140 @FONT @S26
useTextbox box
textColour box #F4F4F4
textWordWrap box true
textAutoWait on
var backlogName = ''
// The name box: a label showing {{backlogName}}, the name of the character speaking, on its frame. The frame
// is named once with nameFrame, so that narration (a line without a speaker) hides it with the label.
cg nameFrame namebox.png @X60 @Y452 6
nameFrame nameFrame
text nameBox @X80 @Y460 7 @FONT @S24 {{backlogName}}
// Names starting with ^ stay out of a save's screenshot.
sysButton ^qSave small.png small_hover.png @X340 @Y656 9 script system/menu.txt save
btnText ^qSave @FONT @S18 "Save
sysButton ^qLoad small.png small_hover.png @X460 @Y656 9 script system/menu.txt load
btnText ^qLoad @FONT @S18 "Load
sysButton ^qLog small.png small_hover.png @X580 @Y656 9 backlog
btnText ^qLog @FONT @S18 "Log
sysButton ^qAuto small.png small_hover.png @X700 @Y656 9 textProgress 1
btnText ^qAuto @FONT @S18 "Auto
sysButton ^qSkip small.png small_hover.png @X820 @Y656 9 textProgress 2
btnText ^qSkip @FONT @S18 "Skip
sysButton ^qTitle small.png small_hover.png @X940 @Y656 9 dialog 'Return to the title screen?' jump *system/title.txt
btnText ^qTitle @FONT @S18 "Title
sysButton ^qQuit small.png small_hover.png @X1060 @Y656 9 dialog 'Quit the game?' endGame
btnText ^qQuit @FONT @S18 "Quit
// The wheel turned up steps back a page, pictures, text, music and all (a choice can then be made again).
keyTrigger wheel.up rollback
// The backlog: the Log button opens it; the wheel scrolls it, and turned down past its end, it closes.
textbox log @X120 @Y60 30 @X1000 @Y560 @FONT @S22
textboxSkin log panel.png 8 8
textColour log #F4F4F4
textWordWrap log true
backlogConfig log knob.png @X1180 @Y60 @Y560
script_fin
)";

// save and load build the same screen, each with its own title, quick button and Back. Each passes
// saveslot or loadslot to slots as _action, waits for a button, fades its own four entities and
// then calls close. The slots lie in three columns 390 apart (x 100, 490, 880) and two rows 260
// apart (y 110, 370). Each Delete sits at +190, +200 from its slot, the date at +12, +136 and the
// first words at +12, +158. close fades exactly the 26 entities that slots makes, so an entity
// added to one list belongs in the other. The six slots match vn_slotsPerPage in title.txt.
const char* const kMenu =
    R"(// The save and load screens: script system/menu.txt save (from the quick menu) or load (from the title or
// the quick menu). Six slots a page with their screenshots, Delete under each, pages, the quick slot.
// Entities named ~... are not kept in a save, so a loaded save does not bring the screen back.
// Part of the starter game's plumbing (Scripts/system/): you need not change anything here.

bookmark save
btnAliveRegion
cg ~menuPanel panel.png 0 0 20
text ~saveTitle @X100 @Y40 21 @FONT @S36 Save
script system/menu.txt slots saveslot
sysButton ~quickSave button.png button_hover.png @X100 @Y640 21 quickSave
btnText ~quickSave @FONT @S24 "Quick save
button ~saveBack button.png button_hover.png @X860 @Y640 21 jump saveClosing
btnText ~saveBack @FONT @S24 "Back
wait buttonSelect
bookmark saveClosing
fadeout ~menuPanel, ~saveTitle, ~quickSave, ~saveBack 1
script system/menu.txt close
script_fin

bookmark load
btnAliveRegion
cg ~menuPanel panel.png 0 0 20
text ~loadTitle @X100 @Y40 21 @FONT @S36 Load
script system/menu.txt slots loadslot
sysButton ~quickLoad button.png button_hover.png @X100 @Y640 21 dialog 'Load the quick save?' quickLoad
btnText ~quickLoad @FONT @S24 "Quick load
button ~loadBack button.png button_hover.png @X860 @Y640 21 jump loadClosing
btnText ~loadBack @FONT @S24 "Back
wait buttonSelect
bookmark loadClosing
fadeout ~menuPanel, ~loadTitle, ~quickLoad, ~loadBack 1
script system/menu.txt close
script_fin

// Six slot buttons doing _action (saveslot or loadslot), a Delete under each, the page buttons.
bookmark slots _action
sysButton ~slot0 slot.png slot_hover.png @X100 @Y110 21 {{_action}} 0
sysButton ~slot1 slot.png slot_hover.png @X490 @Y110 21 {{_action}} 1
sysButton ~slot2 slot.png slot_hover.png @X880 @Y110 21 {{_action}} 2
sysButton ~slot3 slot.png slot_hover.png @X100 @Y370 21 {{_action}} 3
sysButton ~slot4 slot.png slot_hover.png @X490 @Y370 21 {{_action}} 4
sysButton ~slot5 slot.png slot_hover.png @X880 @Y370 21 {{_action}} 5
sysButton ~delete0 small.png small_hover.png @X290 @Y310 21 savedelete 0
sysButton ~delete1 small.png small_hover.png @X680 @Y310 21 savedelete 1
sysButton ~delete2 small.png small_hover.png @X1070 @Y310 21 savedelete 2
sysButton ~delete3 small.png small_hover.png @X290 @Y570 21 savedelete 3
sysButton ~delete4 small.png small_hover.png @X680 @Y570 21 savedelete 4
sysButton ~delete5 small.png small_hover.png @X1070 @Y570 21 savedelete 5
// Over the bottom of each used slot: the date and time of the save and the first words of its line.
text ~when0 @X112 @Y246 22 @FONT @S14 {{vn_saveinfo0}}
text ~when1 @X502 @Y246 22 @FONT @S14 {{vn_saveinfo1}}
text ~when2 @X892 @Y246 22 @FONT @S14 {{vn_saveinfo2}}
text ~when3 @X112 @Y506 22 @FONT @S14 {{vn_saveinfo3}}
text ~when4 @X502 @Y506 22 @FONT @S14 {{vn_saveinfo4}}
text ~when5 @X892 @Y506 22 @FONT @S14 {{vn_saveinfo5}}
text ~words0 @X112 @Y268 22 @FONT @S14 {{vn_saveinfoHead0}}
text ~words1 @X502 @Y268 22 @FONT @S14 {{vn_saveinfoHead1}}
text ~words2 @X892 @Y268 22 @FONT @S14 {{vn_saveinfoHead2}}
text ~words3 @X112 @Y528 22 @FONT @S14 {{vn_saveinfoHead3}}
text ~words4 @X502 @Y528 22 @FONT @S14 {{vn_saveinfoHead4}}
text ~words5 @X892 @Y528 22 @FONT @S14 {{vn_saveinfoHead5}}
btnText ~delete0 @FONT @S16 "Delete
btnText ~delete1 @FONT @S16 "Delete
btnText ~delete2 @FONT @S16 "Delete
btnText ~delete3 @FONT @S16 "Delete
btnText ~delete4 @FONT @S16 "Delete
btnText ~delete5 @FONT @S16 "Delete
sysButton ~pagePrev small.png small_hover.png @X940 @Y50 21 savedataPage -
sysButton ~pageNext small.png small_hover.png @X1070 @Y50 21 savedataPage +
btnText ~pagePrev @FONT @S16 "< Page
btnText ~pageNext @FONT @S16 "Page >
script_fin

bookmark close
fadeout ~slot0, ~slot1, ~slot2, ~slot3, ~slot4, ~slot5, ~pagePrev, ~pageNext 1
fadeout ~delete0, ~delete1, ~delete2, ~delete3, ~delete4, ~delete5 1
fadeout ~when0, ~when1, ~when2, ~when3, ~when4, ~when5 1
fadeout ~words0, ~words1, ~words2, ~words3, ~words4, ~words5 1
script_fin
)";

// There is no bookmark: the whole file is the box. Its layers, 40 and 41, lie above every other
// screen in these templates: the menus use 20 to 22 and the backlog 30. A question asked from a
// menu therefore shows on top. After msgboxSelect it fades out the same four entities it created.
const char* const kMsgbox =
    R"(// The message box the engine opens for its questions (quit, overwrite, delete or load a save) and for dialog
// lines: the question is in vn_msg_str; the Yes and No buttons give the answer.
// Part of the starter game's plumbing (Scripts/system/): you need not change anything here.
cg ~msgPanel msgbox.png @X320 @Y240 40
text ~msgText @X360 @Y280 41 @FONT @S26 {{vn_msg_str}}
button ~msgYes small.png small_hover.png @X440 @Y400 41 msgvar yes
button ~msgNo small.png small_hover.png @X730 @Y400 41 msgvar no
btnText ~msgYes @FONT @S20 "Yes
btnText ~msgNo @FONT @S20 "No
wait msgboxSelect
fadeout ~msgPanel, ~msgText, ~msgYes, ~msgNo 1
)";

// The rows step 60 design pixels down from y 120. Each slider is a track picture at the row's y +
// 12 with a trackbar @X500 wide at y + 2, on layer 22 above the track. The backdrop and panel use
// 0 0, not marks, so they stay in the corner at any size. The skip row's numbers run backwards: On
// sends textSkip 0 and Off sends textSkip 1, the same 1 that Config.xml gives sysTextSkipMethod.
// setClosing fades all 28 entities the screen creates, over four lines, so a new row's entities
// must be added there.
const char* const kSettings =
    R"(// The settings screen, over the title or the game menu: text speed, auto reading speed, music, sound and
// voice volume, window or full screen, skipping unread text, self-voicing. The player's choices are kept in
// SaveData/settings.xml (PlayerSettings in Config/Config.xml), never in Config.xml, which stays as you
// wrote it. Part of the starter game's plumbing (Scripts/system/): you need not change it.
btnAliveRegion
// An opaque backdrop: the screen under it (the title's buttons, the page) does not show through.
cg ~setBackdrop title.png 0 0 20
cg ~setPanel panel.png 0 0 20
text ~setTitle @X100 @Y40 21 @FONT @S40 Settings
text ~speedLabel @X100 @Y120 21 @FONT @S24 Text speed
cg ~speedTrack track.png @X460 @Y132 21
trackbar ~speedSlider @X460 @Y122 22 @X500 textSpeed knob.png
text ~autoLabel @X100 @Y180 21 @FONT @S24 Auto speed
cg ~autoTrack track.png @X460 @Y192 21
trackbar ~autoSlider @X460 @Y182 22 @X500 autoSpeed knob.png
text ~musicLabel @X100 @Y240 21 @FONT @S24 Music volume
cg ~musicTrack track.png @X460 @Y252 21
trackbar ~musicSlider @X460 @Y242 22 @X500 bgm knob.png
text ~soundLabel @X100 @Y300 21 @FONT @S24 Sound volume
cg ~soundTrack track.png @X460 @Y312 21
trackbar ~soundSlider @X460 @Y302 22 @X500 sfx knob.png
text ~voiceLabel @X100 @Y360 21 @FONT @S24 Voice volume
cg ~voiceTrack track.png @X460 @Y372 21
trackbar ~voiceSlider @X460 @Y362 22 @X500 voice knob.png
// F11 or Alt+Return switch the screen too.
text ~screenLabel @X100 @Y420 21 @FONT @S24 Screen (F11)
sysButton ~windowBtn small.png small_hover.png @X460 @Y414 21 screen 1
btnText ~windowBtn @FONT @S18 "Window
sysButton ~fullBtn small.png small_hover.png @X590 @Y414 21 screen 0
btnText ~fullBtn @FONT @S18 "Full screen
// Skip (and Control held) passes read text only, unless this is on.
text ~skipLabel @X100 @Y480 21 @FONT @S24 Skip unread text
sysButton ~skipAllBtn small.png small_hover.png @X460 @Y474 21 textSkip 0
btnText ~skipAllBtn @FONT @S18 "On
sysButton ~skipReadBtn small.png small_hover.png @X590 @Y474 21 textSkip 1
btnText ~skipReadBtn @FONT @S18 "Off
// Self-voicing reads the text aloud; the V key switches it too.
text ~selfVoiceLabel @X100 @Y540 21 @FONT @S24 Self-voicing (V)
sysButton ~voiceOnBtn small.png small_hover.png @X460 @Y534 21 selfVoicing on
btnText ~voiceOnBtn @FONT @S18 "On
sysButton ~voiceOffBtn small.png small_hover.png @X590 @Y534 21 selfVoicing off
btnText ~voiceOffBtn @FONT @S18 "Off
// The language: a row goes here once the game has translations.
button ~setBack button.png button_hover.png @X100 @Y620 21 jump setClosing
btnText ~setBack @FONT @S26 "Back
wait buttonSelect
bookmark setClosing
fadeout ~setBackdrop, ~setPanel, ~setTitle, ~speedLabel, ~speedTrack, ~speedSlider, ~autoLabel, ~autoTrack, ~autoSlider 1
fadeout ~musicLabel, ~musicTrack, ~musicSlider, ~soundLabel, ~soundTrack, ~soundSlider 1
fadeout ~voiceLabel, ~voiceTrack, ~voiceSlider, ~screenLabel, ~windowBtn, ~fullBtn 1
fadeout ~skipLabel, ~skipAllBtn, ~skipReadBtn, ~selfVoiceLabel, ~voiceOnBtn, ~voiceOffBtn, ~setBack 1
script_fin
)";

// Save, Load and Settings are plain buttons jumping to toSave, toLoad and toSettings. Each of
// these first calls hide and only then opens its screen, so the menu is gone before the next
// screen is drawn. Log, Title and Quit are sysButtons that act without calling hide. hide fades
// all nine entities the menu makes. close, the bookmark the engine jumps to, reuses hide; renaming
// close would break that way out.
const char* const kGameMenu =
    R"(// The game menu: a right click or Escape while reading opens it (MenuScript in Config/Config.xml names
// this script); another right click or Escape, or Back, closes it on the same page: the engine then jumps to
// the bookmark close. Part of the starter game's plumbing (Scripts/system/): you need not change it.
btnAliveRegion
cg ~gmPanel panel.png 0 0 20
text ~gmHeading @X100 @Y40 21 @FONT @S36 Menu
// Save, Load and Settings put the menu away and open their screen; their Back returns to the page.
button ~gmSave button.png button_hover.png @X100 @Y120 21 jump toSave
btnText ~gmSave @FONT @S26 "Save
button ~gmLoad button.png button_hover.png @X100 @Y192 21 jump toLoad
btnText ~gmLoad @FONT @S26 "Load
button ~gmSettings button.png button_hover.png @X100 @Y264 21 jump toSettings
btnText ~gmSettings @FONT @S26 "Settings
// The backlog opens over the menu; a right click or Escape closes it again.
sysButton ~gmLog button.png button_hover.png @X100 @Y336 21 backlog
btnText ~gmLog @FONT @S26 "Log
sysButton ~gmTitle button.png button_hover.png @X100 @Y408 21 dialog 'Return to the title screen?' jump *system/title.txt
btnText ~gmTitle @FONT @S26 "Title
sysButton ~gmQuit button.png button_hover.png @X100 @Y480 21 dialog 'Quit the game?' endGame
btnText ~gmQuit @FONT @S26 "Quit
button ~gmBack button.png button_hover.png @X100 @Y600 21 jump close
btnText ~gmBack @FONT @S26 "Back
wait buttonSelect
bookmark close
script system/gamemenu.txt hide
script_fin

bookmark toSave
script system/gamemenu.txt hide
script system/menu.txt save
script_fin

bookmark toLoad
script system/gamemenu.txt hide
script system/menu.txt load
script_fin

bookmark toSettings
script system/gamemenu.txt hide
script system/settings.txt
script_fin

bookmark hide
fadeout ~gmPanel, ~gmHeading, ~gmSave, ~gmLoad, ~gmSettings, ~gmLog, ~gmTitle, ~gmQuit, ~gmBack 1
script_fin
)";

// The bookmarks stay, walk and ending are jumped to only from inside this script. The last line
// needs title.txt's again bookmark to exist. Marks scale each axis on its own, and @S follows the
// height. For a 1080x1920 game, sx is 0.84375 and sy is 2.667, so Mina's picture at @X160 @Y120
// lands at 135, 320, and @S26 text becomes 69. The choice buttons sit on layer 8, over the
// characters on 2.
const char* const kStory =
    R"(// Your story: write it here. The title, menus, message box, backlog and settings are in Scripts/system/.
// Pictures go in Images/, music in BGM/, sounds in SFX/. A line starting with // is a comment.
// The characters, declared once: the key your lines use, the name shown, and the name's colour.
character Mina 'Mina' colour=#FFC8D8
character Ren 'Ren' colour=#C8DCFF
// A background, and music that loops:
bg bg_day.png
bgm theme.ogg repeat
// A character's picture (name, picture, x, y, layer), hidden, then faded in over 600 ms (the dot waits):
cg mina chara_a.png @X160 @Y120 2
alpha mina 0
.fadein mina 600
// A line of dialogue: the speaker's key, then the words after a double quote. The name box and the backlog
// show the name. After dialogue, a line starting with ~ is a command again.
Mina "Welcome! This is your new game.
~soundEffect chime chime.wav
Mina "Everything here is written in Scripts/story.txt.
~// A longer speech: each following line starting with " is one more line of the same speaker.
Ren "I'm Ren. Each line starting with a double quote is one more line of dialogue.
"Until a line starting with ~.
~cg ren chara_b.png @X760 @Y120 2
// A line starting with a double quote alone, out of a speech, is narration: no name is shown.
"Ren sits down next to Mina.
~// A choice: two buttons, each jumping to a bookmark; the story waits for a click.
button pick1 button.png button_hover.png @X480 @Y180 8 jump stay
button pick2 button.png button_hover.png @X480 @Y270 8 jump walk
btnText pick1 @FONT @S26 "Stay here
btnText pick2 @FONT @S26 "Go for a walk
wait buttonSelect
bookmark stay
fadeout pick1, pick2 1
Ren "Then we stay here.
~jump ending
bookmark walk
fadeout pick1, pick2 1
bg bg_evening.png
Mina "What a sunset!
~jump ending
bookmark ending
"The end. Thank you for playing.
~jump system/title.txt again
)";

} // namespace

// writeStarterGame walks this array until the null path, writing the files in this order; an entry
// placed after the terminator is never written. A path ending in .xml gets its @TITLE XML-escaped;
// any other path gets the raw one-line title. writeText creates each file's parent folder, so a
// path may name a folder outside those writeStarterGame makes. The paths are relative to the game
// folder and must agree with the script names used in Config.xml and in the scripts.
const StarterFile kStarterFiles[] = {
    {"Config/Config.xml", kConfig},
    {"Config/commands.xml", kCommands},
    {"Scripts/system/title.txt", kTitle},
    {"Scripts/system/lib.txt", kLib},
    {"Scripts/system/menu.txt", kMenu},
    {"Scripts/system/msgbox.txt", kMsgbox},
    {"Scripts/system/settings.txt", kSettings},
    {"Scripts/system/gamemenu.txt", kGameMenu},
    {"Scripts/story.txt", kStory},
    {nullptr, nullptr},
};

} // namespace qlplay
