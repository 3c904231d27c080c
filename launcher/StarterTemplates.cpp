#include "StarterTemplates.h"

namespace qlplay {

namespace {

const char* const kConfig = R"(<?xml version="1.0" encoding="utf-8"?>
<Tessary>
	<Settings NovelTitle="@TITLE" InitialScript="system/title.txt" Width="@X1280" Height="@Y720" ApplicationSize="Window" CommandFile="commands.xml" MsgboxScript="system/msgbox.txt" />
	<GameSettings sysWaitInputIcon="wait_icon.png" sysMasterVolume="100" sysBgmVolume="80" sysSfxVolume="100" sysVoiceVolume="100" sysTextSpeed="20" sysAutoSpeed="50" sysAutoWait="1000" sysTextSkipMethod="1" recordLastPlay="on" selfVoicing="off" />
</Tessary>
)";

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
sysButton settingsBtn button.png button_hover.png @X100 @Y490 4 jump system/settings.txt
btnText settingsBtn @FONT @S26 "Settings
sysButton quitBtn button.png button_hover.png @X100 @Y570 4 endGame
btnText quitBtn @FONT @S26 "Quit
script_fin

// After an ending (jump system/title.txt again): the title once more; its buttons start, load or quit.
// The script rests here, so a run of qlplay --autoplay ends at this point.
bookmark again
script system/title.txt show
)";

const char* const kLib =
    R"(// The reading screen of the starter game: the message box, the name box, the quick menu and the backlog.
// Part of the starter game's plumbing (Scripts/system/): you need not change anything here.

// Start: the title goes, the reading screen comes, the story begins.
bookmark begin
clear
script system/lib.txt screen
jump story.txt

// The message box, the speaker's name box, the quick menu and the backlog's box.
bookmark screen
cg msgFrame textbox.png @X40 @Y500 5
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
sysButton ^qSave small.png small_hover.png @X580 @Y656 9 script system/menu.txt save
btnText ^qSave @FONT @S18 "Save
sysButton ^qLoad small.png small_hover.png @X700 @Y656 9 script system/menu.txt load
btnText ^qLoad @FONT @S18 "Load
sysButton ^qLog small.png small_hover.png @X820 @Y656 9 backlog
btnText ^qLog @FONT @S18 "Log
sysButton ^qAuto small.png small_hover.png @X940 @Y656 9 textProgress 1
btnText ^qAuto @FONT @S18 "Auto
sysButton ^qSkip small.png small_hover.png @X1060 @Y656 9 textProgress 2
btnText ^qSkip @FONT @S18 "Skip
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
script_fin
)";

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

const char* const kSettings =
    R"(// The settings screen: text speed, auto reading speed, music and sound volume, self-voicing (kept in
// Config/Config.xml), window or full screen. Part of the starter game's plumbing (Scripts/system/): you need
// not change it.
clear
bg title.png
cg setPanel panel.png 0 0 2
text setTitle @X100 @Y60 3 @FONT @S40 Settings
text speedLabel @X100 @Y170 3 @FONT @S24 Text speed
cg speedTrack track.png @X460 @Y182 3
trackbar speedSlider @X460 @Y172 4 @X500 textSpeed knob.png
text autoLabel @X100 @Y250 3 @FONT @S24 Auto speed
cg autoTrack track.png @X460 @Y262 3
trackbar autoSlider @X460 @Y252 4 @X500 autoSpeed knob.png
text musicLabel @X100 @Y330 3 @FONT @S24 Music volume
cg musicTrack track.png @X460 @Y342 3
trackbar musicSlider @X460 @Y332 4 @X500 bgm knob.png
text soundLabel @X100 @Y410 3 @FONT @S24 Sound volume
cg soundTrack track.png @X460 @Y422 3
trackbar soundSlider @X460 @Y412 4 @X500 sfx knob.png
text screenLabel @X100 @Y490 3 @FONT @S24 Screen
sysButton windowBtn small.png small_hover.png @X460 @Y484 4 screen 1
btnText windowBtn @FONT @S18 "Window
sysButton fullBtn small.png small_hover.png @X590 @Y484 4 screen 0
btnText fullBtn @FONT @S18 "Full screen
// Self-voicing reads the text aloud; the V key switches it too.
text voiceLabel @X100 @Y550 3 @FONT @S24 Self-voicing (V)
sysButton voiceOnBtn small.png small_hover.png @X460 @Y544 4 selfVoicing on
btnText voiceOnBtn @FONT @S18 "On
sysButton voiceOffBtn small.png small_hover.png @X590 @Y544 4 selfVoicing off
btnText voiceOffBtn @FONT @S18 "Off
button backBtn button.png button_hover.png @X100 @Y600 4 jump system/title.txt
btnText backBtn @FONT @S26 "Back
wait buttonSelect
)";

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

const StarterFile kStarterFiles[] = {
    {"Config/Config.xml", kConfig},
    {"Config/commands.xml", kCommands},
    {"Scripts/system/title.txt", kTitle},
    {"Scripts/system/lib.txt", kLib},
    {"Scripts/system/menu.txt", kMenu},
    {"Scripts/system/msgbox.txt", kMsgbox},
    {"Scripts/system/settings.txt", kSettings},
    {"Scripts/story.txt", kStory},
    {nullptr, nullptr},
};

} // namespace qlplay
