"""Every text the images carry, English and Simplified Chinese. Messages: (heading, body)."""

MESSAGES = {
    "nogold": (("Not enough gold!", "Finish games to earn more gold."),
               ("金币不足！", "完成游戏可以赚到更多金币。")),
    "endgame": (("Give up this game?", "The board is cleared and this game earns no gold."),
                ("放弃本局游戏？", "棋盘将被清空，本局不会获得金币。")),
    "soldout": (("None left!", "This tool is used up. Every new game refills your tools."),
                ("道具用完了！", "每局新游戏都会补满道具。")),
    "noenerge": (("The power is not full yet", "Fill the bottle now for 70 gold?"),
                 ("能量还没满", "花费70金币，立即充满能量瓶？")),
    "robot": (("A robot has landed!", "Each move it turns and bubbles the cell it faces. Lines with a bubble "
                                      "can't slide."),
              ("机器人来了！", "每走一步它都会转向，用泡泡盖住面前的格子。有泡泡的行列不能滑动。")),
    "1dazhao": (("The power is full!", "Tap the bottle: for your next 3 moves you rotate a whole row or column."),
                ("能量满了！", "点击能量瓶：接下来的3步可以旋转整行或整列。")),
    "ball": (("Balls merged!", "Merged balls give extra moves: 5 for three, 8 for four or more."),
             ("小球合成了！", "合成小球能增加步数：三个加5步，四个以上加8步。")),
    "alien": (("Robots merged!", "Now merge three big robots to win a bomb and 20 moves."),
              ("机器人合体了！", "再把三个大机器人合体，就能赢得一个炸弹和20步。")),
    "large": (("Bigger and bigger!", "Keep merging up: three crowns make a treasure for your collection."),
              ("越合越大！", "继续向上合成：三顶皇冠会变成一件收藏宝物。")),
    "100": (("100 moves left", "Cascades, balls and top items win extra moves."),
            ("还剩100步", "连锁合成、合成小球和顶级物品都能增加步数。")),
    "1buydazhao": (("The power is used up", "It fills again as you play, or tap the bottle to fill it for "
                                            "70 gold."),
                   ("能量用完了", "继续游戏会再次积满，也可以点击能量瓶花70金币充满。")),
    "notwo": (("Nothing to merge", "No item has an equal neighbour right now."),
              ("没有可合成的物品", "现在没有和相同物品相邻的物品。")),
    "reset": (("Reset the tutorial and hints?", "They will show again in your next game."),
              ("重置教程和提示？", "下一局游戏会再次显示。")),
    # asked with or without a game in progress, so it promises only what always holds
    "quit": (("Quit the game?", "Your gold, tools and collection are kept."),
             ("退出游戏？", "金币、道具和收藏都会保留。")),
    "shuffle": (("Shuffle the board?", "Costs 20 gold."),
                ("打乱棋盘？", "花费20金币。")),
    "bomb": (("Blow up this item?", "Costs 10 gold and 1 move."),
             ("炸掉这个物品？", "花费10金币和1步。")),
    "two": (("Merge it with its equal neighbour?", "Costs 30 gold and 1 move."),
            ("和相邻的相同物品合成？", "花费30金币和1步。")),
    "intro0": (("Welcome!", "Slide items into the empty cell. Three or more equal items that touch merge "
                            "into a bigger one."),
               ("欢迎！", "把物品滑进空格。三个以上相同的{物品}连在一起，就会合成更高一级。")),
    "intro4": (("Well done!", "Merge all you can before the moves run out. Stuck? Try the tools and the "
                              "power bottle."),
               ("干得好！", "在步数用完之前尽量合成。{卡住了}？试试道具和能量瓶。")),
}

# tutorial captions under the three guided slides: left in row 2, down in column 4, right in row 0
CAPTIONS = {
    "intro1": ("Drag the ball one cell to the left, into the empty cell.",
               "把小球向左{拖一格}，放进空格。"),
    "intro2": ("Now drag this column down: three equal items meet and merge!",
               "把这一列向下拖：三个相同的物品相遇就会合成！"),
    "intro3": ("Drag the top row to the right to merge again. Every slide costs one move.",
               "把最上面一行向右拖，再合成一次。每次滑动消耗一步。"),
}

BUTTONS = {
    "alert_ok": ("OK", "确定"),
    "alert_cancel": ("Cancel", "取消"),
    "start_play": ("Play", "开始"),
    "start_gallery": ("Collection", "收藏"),
    "resume": ("Resume", "继续"),
    "gallery_back": ("Back", "返回"),
    "restut": ("Reset", "重置"),
    "setting_giveup": ("Give up", "放弃本局"),
    "setting_help": ("Help", "帮助"),
    "setting_gallery": ("Collection", "收藏"),
    "text_continue": ("Continue", "继续"),
    "gallerypop_text": ("Great!", "太棒了！"),
}

HEADINGS = {
    "text_setup": ("Settings", "设置"),
    "text_pause": ("Paused", "暂停"),
    "text_help": ("How to play", "玩法说明"),
    "title_gallery": ("Collection", "收藏"),
    "congr": ("Well played!", "打得好！"),
}

LOGO = ("Slidemerge", "滑动合成")
SOUND_MUSIC = (("Sound", "Music"), ("音效", "音乐"))
RESULTS = {"score": ("Score", "得分"), "best": ("Best", "最高分"), "gold": ("Gold won", "获得金币")}
DOUBLE = ("Gold x2", "金币×2")
RECORD = ("New record!", "新纪录！")

TREASURES = [
    (("Moon Lantern", "It glows softly on the darkest nights."), ("月亮灯笼", "在最黑的夜里也会发出柔和的光。")),
    (("Golden Trophy", "Given to the most patient merger of all."), ("金奖杯", "颁给最有耐心的合成高手。")),
    (("Star Compass", "Its needle always points to the next merge."), ("星星罗盘", "指针总是指向下一次合成。")),
    (("Crystal Ball", "Look inside: your next move is already there."), ("水晶球", "往里看：你的下一步已经在里面了。")),
    (("Treasure Chest", "Full of gold, and a little bit of luck."), ("宝箱", "装满了金币，还有一点点好运。")),
    (("Hourglass", "Every grain of sand is one more move."), ("沙漏", "每一粒沙都是多出来的一步。")),
    (("Magic Key", "It opens any door, even the ones in dreams."), ("魔法钥匙", "能打开任何门，连梦里的门也行。")),
    (("Lucky Bell", "Ring it once and the cascades come tumbling."), ("幸运铃铛", "摇一下，连锁合成就接连而来。")),
    (("Little Rocket", "The last treasure, ready to fly to the stars."), ("小火箭", "最后一件宝物，准备飞向星空。")),
]

HELP = [
    {
        "title": ("Slide and merge", "滑动与合成"),
        "slide": ("Touch an item in the empty cell's row or column and drag it towards the empty cell: "
                  "the whole line moves one cell.",
                  "按住与空格同一行或同一列的物品，向空格拖动：整段物品会移动一格。"),
        "merge": ("Three or more equal items side by side merge into the next level, right where your move "
                  "landed. Cascades win extra moves.",
                  "三个或更多相同的物品相邻，就会在你移动到的位置合成更高一级。连锁合成还能增加步数。"),
        "chains": ("Main chain: the top level makes a treasure.", "主链：最高级合成收藏宝物。"),
        "gems": ("Gems: the top gem wins a two tool and 30 moves.", "宝石：顶级宝石奖励一个合成道具和30步。"),
        "balls": ("Balls: 5 extra moves, 8 for four or more.", "小球：加5步，四个以上加8步。"),
    },
    {
        "title": ("Robots and bubbles", "机器人与泡泡"),
        "text": ("From the 30th move robots drop in. After every move each robot turns and covers the cell it "
                 "faces with a bubble. A row or column with a bubble cannot slide.",
                 "从第30步开始会掉下机器人。每走一步，机器人都会转向，用泡泡盖住面前的格子。有泡泡的行或列不能滑动。"),
        "merge": ("Three robots merge into a big robot. Three big robots win a bomb and 20 moves.",
                  "三个机器人合体成大机器人。三个大机器人合体，奖励一个炸弹和20步。"),
        "corner": ("A robot in a corner sleeps and casts no bubble.", "待在角落里的机器人会睡觉，不放泡泡。"),
    },
    {
        "title": ("Tools and power", "道具与能量"),
        "shuffle": ("Shuffle: deals the whole board anew. 20 gold.", "打乱：重新排列整个棋盘。20金币。"),
        "bomb": ("Bomb: blows up one item. 10 gold and 1 move.", "炸弹：炸掉一个物品。10金币和1步。"),
        "two": ("Two: merges an item with an equal neighbour. 30 gold and 1 move.",
                "合成：让一个物品和相邻的相同物品合成。30金币和1步。"),
        "power": ("Power: the bottle fills as you play. When it is full, tap it: your next 3 moves rotate a whole "
                  "row or column. Not full? Fill it for 70 gold.",
                  "能量：能量瓶随着游戏积满。满了就点击它：接下来3步可以旋转整行或整列。没满？花70金币充满。"),
        "end": ("When the moves run out, the items left on the board turn into gold.",
                "步数用完时，棋盘上剩下的物品会换成金币。"),
    },
]
