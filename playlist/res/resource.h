/*
 * Assigns the numbers by which the plug-in's code and resources refer to strings, dialogs, an icon
 * and controls. Each kind has its own number space, so one value may serve several kinds: 4004 is
 * both a string and a dialog here. A new number must be unique within its kind, and a control's
 * within its dialog. CVirtualFolderDlg keeps its own numbers in its class, so dialog number 4003
 * is taken although no IDD_ name here shows it.
 */
#pragma once
// Resource numbers of the plug-in.

// Strings
#define IDS_ALBUM_FILE            4003
#define IDS_ASF_FILE              4004
#define IDS_AUDIO_CD              4005
#define IDS_BROADCAST             4006
#define IDS_DONE                  4007
#define IDS_ARCHIVE_LABEL_1       4008
#define IDS_ARCHIVE_FILE          4009
#define IDS_CONFIRM_DELETE_FILES  4010
#define IDS_PLAYLIST_FILTER       4011
#define IDS_OPEN_FAILED           4013
#define IDS_FAVOURITE_FOLDER      4014
#define IDS_FOLDER                4015
#define IDS_MENU_TITLE            4016
#define IDS_MP3_FILE              4017
#define IDS_COLUMN_MUSIC_INFO     4018
#define IDS_NOTHING_PLAYING       4019
#define IDS_NO_SEARCH_RESULT      4021
#define IDS_OGG_FILE              4022
#define IDS_CONFIRM_CANCEL_JOB    4023
#define IDS_READY                 4024
// Shown by CVirtualFolderDlg::OnOk when the trimmed name is empty.
#define IDS_ENTER_FAVOURITE_NAME  4025
#define IDS_COLUMN_STATUS         4026
#define IDS_COLUMN_TIME           4027
#define IDS_COLUMN_TITLE          4028
#define IDS_WAV_FILE              4029
#define IDS_WMA_FILE              4030
#define IDS_TICK_FIELDS           4031
#define IDS_NO_FILES_TO_TAG       4032
#define IDS_TAGGING_DONE          4033
#define IDS_SELECT_TO_DELETE      4034
#define IDS_VIEW_ALBUM_INFO       4035
#define IDS_MUSIC_LABEL           4037
#define IDS_MUSIC_VIDEO_LABEL     4038
#define IDS_FILE_IN_USE           4039
#define IDS_ARCHIVE_LABEL_2       4040
#define IDS_ARCHIVE_LABEL_3       4041

// Before-playlist alert
#define IDD_BEFORE_PLAYLIST_ALERT 4004
#define IDC_DONT_SHOW_AGAIN       1026

// Tag batch edit dialog
#define IDI_TAG_BATCH             4001
#define IDD_TAG_BATCH             4002
#define IDC_TB_REMOVE             4001
#define IDC_TB_OPEN_FILES         4002
#define IDC_TB_OPEN_FOLDER        4003
#define IDC_TB_FROM_PLAYLIST      4014
#define IDC_TB_LIST               4056
// Each check box except the track one has an edit or combo box of the same field below. The
// distance between the two numbers varies (artist 4016 and 4029, year 4025 and 4045), so code has
// to pair them by name and not by a fixed offset.
#define IDC_TB_CHECK_TRACK        4017
#define IDC_TB_CHECK_ARTIST       4016
#define IDC_TB_CHECK_ALBUM        4015
#define IDC_TB_CHECK_YEAR         4025
#define IDC_TB_CHECK_COMMENT      4018
#define IDC_TB_CHECK_GENRE        4022
#define IDC_TB_CHECK_COMPOSER     4019
#define IDC_TB_CHECK_ORIG_ARTIST  4023
#define IDC_TB_CHECK_COPYRIGHT    4020
#define IDC_TB_CHECK_URL          4024
#define IDC_TB_CHECK_ENCODED_BY   4021
#define IDC_TB_EDIT_ARTIST        4029
#define IDC_TB_EDIT_ALBUM         4028
#define IDC_TB_EDIT_YEAR          4045
#define IDC_TB_EDIT_COMMENT       4030
#define IDC_TB_COMBO_GENRE        4026
#define IDC_TB_EDIT_COMPOSER      4031
#define IDC_TB_EDIT_ORIG_ARTIST   4043
#define IDC_TB_EDIT_COPYRIGHT     4032
#define IDC_TB_EDIT_URL           4044
#define IDC_TB_EDIT_ENCODED_BY    4033
