// Template data of the image prompts.
//
// Everything here is art direction: how each image of a listing set is shot,
// lit, composed and lettered, per marketplace and per aspect ratio, and the
// shop presets with their visual groups (named palettes a product falls into).
// prompt-engine.js assembles a prompt from these pieces and the workbench's
// prompt context. Chinese texts (zh) serve the domestic marketplaces, English
// texts (en) serve TikTok Shop.
//
// Colours in a visual group are written as a name and "#RRGGBB": the workbench
// shows the codes as swatches and the prompt hands both to the image model.

var MaveloPromptTemplates = (function () {
  // Product families: what a product is, read from its name and title. Each
  // keyword list holds product nouns (weight 3) and, where useful, audience or
  // setting words (weight 1) that only tip a close call. ASCII keywords match
  // whole words (a plural "s"/"es" allowed); Chinese ones match anywhere.
  var families = {
    nursery: {
      keywords: [
        ['围栏', 3], ['护栏', 3], ['爬行垫', 3], ['爬行', 3], ['游戏床', 3], ['婴儿床', 3], ['床围', 3], ['安全门', 3],
        ['学步', 3], ['推车', 3], ['餐椅', 3], ['奶瓶', 3], ['尿不湿', 3], ['纸尿裤', 3], ['摇椅', 2], ['早教', 2],
        ['玩具', 2], ['积木', 2], ['毛绒', 2], ['拼图', 2], ['toy', 2], ['building blocks', 2], ['plush', 2],
        ['婴儿', 1], ['宝宝', 1], ['婴童', 1], ['儿童', 1], ['母婴', 1], ['幼儿', 1],
        ['playpen', 3], ['play yard', 3], ['crib', 3], ['stroller', 3], ['baby gate', 3], ['high chair', 3], ['nursery', 2],
        ['baby', 1], ['infant', 1], ['toddler', 1], ['kids', 1]
      ],
      zh: {
        scene: '明亮整洁的家庭客厅或儿童房，浅色木地板、柔软地垫，角落有一两件毛绒玩具或绘本',
        people: '可出现一位宝宝（自然表情、安全姿势）与陪伴的家长，人物只作陪衬，不遮挡产品',
        detail: '圆角包边、连接扣与锁扣、网布或面料的织纹、防滑底座等安全细节',
        material: '面料织纹、网布透气孔、包边缝线、管材与连接件的做工',
        scale: '旁边的成人或宝宝、沙发、标准地垫',
        mood: '安心、柔和、温暖的亲子氛围'
      },
      en: {
        scene: 'a bright, tidy family living room or nursery with light wood floors and a soft play mat, one or two plush toys or picture books in the corner',
        people: 'a baby in a natural, safe pose with a parent nearby may appear; people stay secondary and never hide the product',
        detail: 'rounded edges, connectors and locks, mesh or fabric weave, non-slip feet and other safety details',
        material: 'fabric weave, breathable mesh, edge stitching, tube and connector workmanship',
        scale: 'an adult or a baby beside it, a sofa, a standard play mat',
        mood: 'safe, soft and warm family feeling'
      }
    },
    kitchen: {
      keywords: [
        ['炒锅', 3], ['煎锅', 3], ['汤锅', 3], ['奶锅', 3], ['不粘锅', 3], ['锅', 3], ['碗', 3], ['盘', 3], ['碟', 3], ['餐具', 3],
        ['筷', 3], ['勺', 3], ['刀具', 3], ['菜刀', 3], ['砧板', 3], ['菜板', 3], ['保鲜盒', 3], ['饭盒', 3], ['水壶', 3],
        ['烧水壶', 3], ['锅铲', 3], ['烘焙', 3], ['厨房', 2], ['厨具', 3], ['调料', 2],
        ['cookware', 3], ['frying pan', 3], ['skillet', 3], ['wok', 3], ['pot', 3], ['pan', 3], ['bowl', 3], ['plate', 3],
        ['utensil', 3], ['knife', 3], ['cutting board', 3], ['lunch box', 3], ['kettle', 3], ['kitchen', 2]
      ],
      zh: {
        scene: '自然光充足的开放式厨房台面或餐桌，石材或原木台面，旁边有新鲜食材、亚麻餐布',
        people: '可出现一双正在使用产品的手（烹饪、盛装、切配），动作自然',
        detail: '锅体涂层或釉面、把手与铆接处、刃口、边缘打磨与收口',
        material: '涂层/釉面/不锈钢拉丝的表面质感、材料截面与厚度',
        scale: '常见食材（鸡蛋、苹果）、成人的手、标准灶台',
        mood: '干净、有烟火气的烹饪与用餐氛围，食物诱人'
      },
      en: {
        scene: 'a sunlit open-kitchen counter or dining table, stone or natural wood surface, fresh ingredients and a linen napkin nearby',
        people: 'a pair of hands using the product (cooking, serving, slicing) may appear, moving naturally',
        detail: 'coating or glaze, handle and rivets, cutting edge, polished rims',
        material: 'coating, glaze or brushed steel surface texture, material cross-section and thickness',
        scale: 'everyday ingredients (an egg, an apple), an adult hand, a standard stovetop',
        mood: 'clean, appetising home-cooking atmosphere'
      }
    },
    apparel: {
      keywords: [
        ['T恤', 3], ['短袖', 3], ['长袖', 3], ['衬衫', 3], ['外套', 3], ['卫衣', 3], ['毛衣', 3], ['针织衫', 3],
        ['连衣裙', 3], ['半身裙', 3], ['裙', 3], ['裤', 3], ['牛仔', 3], ['上衣', 3], ['睡衣', 3], ['家居服', 3], ['内衣', 3],
        ['袜', 3], ['帽', 3], ['鞋', 3], ['风衣', 3], ['羽绒服', 3], ['女装', 2], ['男装', 2], ['童装', 3], ['服装', 2], ['穿搭', 2],
        ['t-shirt', 3], ['tee', 3], ['shirt', 3], ['blouse', 3], ['dress', 3], ['skirt', 3], ['pants', 3], ['jeans', 3],
        ['hoodie', 3], ['sweater', 3], ['jacket', 3], ['coat', 3], ['pajamas', 3], ['sock', 3], ['hat', 3], ['shoe', 3]
      ],
      zh: {
        scene: '简约的城市公寓、咖啡店一角或自然光摄影棚，背景干净有质感',
        people: '由气质自然的模特上身展示，姿态放松，展示版型与垂坠感；模特面部自然，不过度修图',
        detail: '领口、袖口、缝线走线、纽扣/拉链等辅料与面料纹理',
        material: '面料的织法、弹性、厚薄与光泽，可用手指轻捏展示',
        scale: '模特身高与上身效果、平铺时的衣长衣宽',
        mood: '松弛、有质感的日常穿搭氛围'
      },
      en: {
        scene: 'a minimal city apartment, a café corner or a daylight studio with a clean, textured backdrop',
        people: 'worn by a natural-looking model in a relaxed pose that shows fit and drape; natural skin, no heavy retouching',
        detail: 'collar, cuffs, stitching lines, buttons or zips and fabric texture',
        material: 'weave, stretch, weight and sheen of the fabric, shown with a gentle pinch of the fingers',
        scale: 'the model wearing it, flat-lay length and width',
        mood: 'relaxed, tasteful everyday style'
      }
    },
    living: {
      keywords: [
        ['收纳', 3], ['置物架', 3], ['鞋架', 3], ['衣架', 3], ['衣柜', 3], ['抱枕', 3], ['靠垫', 3], ['地毯', 3], ['地垫', 2],
        ['窗帘', 3], ['床品', 3], ['四件套', 3], ['被子', 3], ['枕头', 3], ['毛巾', 3], ['浴巾', 3], ['沙发', 3], ['茶几', 3],
        ['台灯', 3], ['香薰', 3], ['花瓶', 3], ['家居', 2], ['整理', 2],
        ['storage', 3], ['organizer', 3], ['shelf', 3], ['rack', 3], ['pillow', 3], ['cushion', 3], ['rug', 3], ['curtain', 3],
        ['bedding', 3], ['blanket', 3], ['towel', 3], ['sofa', 3], ['lamp', 3], ['vase', 3], ['home decor', 3]
      ],
      zh: {
        scene: '温馨有序的现代家居空间（客厅、卧室或玄关），浅色墙面、原木家具、绿植点缀',
        people: '可出现正在整理或放松使用的家人，画面以空间与产品为主',
        detail: '边角结构、承重连接处、面料或板材纹理、五金件',
        material: '板材/面料/金属的纹理与触感、厚度与结实程度',
        scale: '常见家具、成人身高、标准门框或床',
        mood: '整洁、松弛、有归属感的家'
      },
      en: {
        scene: 'a warm, orderly modern home (living room, bedroom or entryway) with light walls, natural wood furniture and a plant',
        people: 'a family member tidying or relaxing may appear; space and product stay the focus',
        detail: 'corners, load-bearing joints, fabric or board grain, hardware',
        material: 'texture and feel of board, fabric or metal, thickness and sturdiness',
        scale: 'common furniture, an adult, a standard door frame or bed',
        mood: 'tidy, relaxed, homely'
      }
    },
    outdoor: {
      keywords: [
        ['露营', 3], ['帐篷', 3], ['天幕', 3], ['野餐', 3], ['折叠椅', 3], ['折叠桌', 3], ['登山', 3], ['骑行', 3], ['钓鱼', 3],
        ['旅行', 2], ['背包', 3], ['保温杯', 3], ['户外', 2], ['防晒', 2],
        ['camping', 3], ['tent', 3], ['picnic', 3], ['hiking', 3], ['cycling', 3], ['backpack', 3], ['tumbler', 3], ['outdoor', 2], ['travel', 2]
      ],
      zh: {
        scene: '阳光下的草地营地、林间空地或城市公园，远景柔和虚化',
        people: '可出现正在使用产品的年轻人或一家人，动作舒展',
        detail: '扣具、收纳结构、防水面料、承重与折叠关节',
        material: '面料涂层、金属/铝合金支架、耐磨与防水质感',
        scale: '成人、折叠后放入后备箱或背包的大小对比',
        mood: '轻松、自由、阳光的户外氛围'
      },
      en: {
        scene: 'a sunny meadow campsite, a forest clearing or a city park with a softly blurred background',
        people: 'young people or a family using the product may appear, moving freely',
        detail: 'buckles, packing structure, waterproof fabric, load-bearing and folding joints',
        material: 'fabric coating, aluminium frame, durable and water-resistant finish',
        scale: 'an adult, the folded size next to a car boot or backpack',
        mood: 'easy, free, sunny outdoor mood'
      }
    },
    beauty: {
      keywords: [
        ['护肤', 3], ['面霜', 3], ['精华', 3], ['乳液', 3], ['面膜', 3], ['口红', 3], ['彩妆', 3], ['洗发', 3], ['沐浴', 3],
        ['牙刷', 3], ['化妆', 3], ['美妆', 2], ['香水', 3], ['洗护', 2],
        ['skincare', 3], ['serum', 3], ['cream', 2], ['lotion', 3], ['lipstick', 3], ['shampoo', 3], ['toothbrush', 3], ['makeup', 3], ['perfume', 3]
      ],
      zh: {
        scene: '明亮干净的浴室台面或梳妆台，大理石或亚克力台面，水波与植物光影点缀',
        people: '可出现涂抹/使用中的手部或肌肤特写，皮肤真实细腻',
        detail: '瓶身工艺、泵头/盖子、膏体或液体质地',
        material: '膏体/液体的质地、光泽与流动感，瓶身材质',
        scale: '成人的手、常见化妆台物件',
        mood: '洁净、通透、精致的护理氛围'
      },
      en: {
        scene: 'a bright, clean bathroom counter or vanity, marble or acrylic surface with soft water ripples and plant shadows',
        people: 'hands applying or using it, or a skin close-up with realistic texture, may appear',
        detail: 'bottle finish, pump or cap, texture of the cream or liquid',
        material: 'texture, gloss and flow of the formula, packaging material',
        scale: 'an adult hand, everyday vanity items',
        mood: 'clean, fresh, refined self-care'
      }
    },
    pet: {
      keywords: [
        ['宠物', 3], ['猫砂', 3], ['猫爬架', 3], ['狗窝', 3], ['猫窝', 3], ['牵引', 3], ['猫', 2], ['狗', 2],
        ['pet', 3], ['cat', 2], ['dog', 2], ['litter', 3], ['leash', 3]
      ],
      zh: {
        scene: '温馨的家中一角，地毯或木地板，阳光洒入',
        people: '一只可爱、毛发干净的猫或狗正在自然地使用产品',
        detail: '接缝、耐抓咬材质、防滑底部、易清洁结构',
        material: '耐抓面料、软垫回弹、塑料或金属的结实质感',
        scale: '猫狗体型、成人的手',
        mood: '温暖、治愈的人宠陪伴'
      },
      en: {
        scene: 'a cosy corner at home with a rug or wood floor and sunlight streaming in',
        people: 'a cute, well-groomed cat or dog naturally using the product',
        detail: 'seams, scratch- and chew-resistant material, non-slip base, easy-clean structure',
        material: 'scratch-resistant fabric, springy padding, sturdy plastic or metal',
        scale: 'the size of the pet, an adult hand',
        mood: 'warm, heart-warming companionship'
      }
    },
    digital: {
      keywords: [
        ['手机壳', 3], ['耳机', 3], ['充电器', 3], ['充电宝', 3], ['数据线', 3], ['键盘', 3], ['鼠标', 3], ['音箱', 3], ['支架', 2], ['数码', 2],
        ['phone case', 3], ['earbuds', 3], ['headphones', 3], ['charger', 3], ['power bank', 3], ['cable', 3], ['keyboard', 3], ['mouse', 3], ['speaker', 3]
      ],
      zh: {
        scene: '简洁的现代书桌或通勤场景，深浅对比的桌面，柔和屏幕光',
        people: '可出现正在使用的手部，动作利落',
        detail: '接口、按键、边缘倒角与表面处理',
        material: '金属阳极氧化、磨砂或亮面塑料、硅胶的质感',
        scale: '手机、成人的手、笔记本电脑',
        mood: '利落、科技、高效'
      },
      en: {
        scene: 'a clean modern desk or commute setting with a contrasting surface and soft screen glow',
        people: 'hands using the product may appear, moving crisply',
        detail: 'ports, buttons, chamfered edges and surface finish',
        material: 'anodised metal, matte or glossy plastic, silicone',
        scale: 'a phone, an adult hand, a laptop',
        mood: 'crisp, techy, efficient'
      }
    }
  };

  var genericFamily = {
    zh: {
      scene: '与产品用途相符的真实生活空间，干净明亮、道具克制',
      people: '可出现正在使用产品的手部或人物，只作陪衬',
      detail: '最能体现做工与品质的结构、接缝和表面处理',
      material: '主要材质的纹理、厚度与触感',
      scale: '常见日用品或成人的手',
      mood: '真实、可信、有生活感'
    },
    en: {
      scene: 'a real living space that fits how the product is used, clean, bright and lightly propped',
      people: 'hands or a person using the product may appear, staying secondary',
      detail: 'the structure, seams and finish that show the build quality best',
      material: 'texture, thickness and feel of the main material',
      scale: 'an everyday object or an adult hand',
      mood: 'real, trustworthy, lived-in'
    }
  };

  // The "lunebo" shop: light, low-saturation, soft, family-like; no promotional
  // clutter. Each group pairs a palette with the family it is made for.
  var lunebo = {
    key: 'lunebo',
    name: 'Lunebo',
    tone: {
      zh: 'Lunebo 店铺视觉：低饱和浅色、干净柔和、有家庭感；留白充足、道具克制，不做促销堆字、不用刺眼的红黄爆炸贴，这一条优先于平台风格',
      en: 'Lunebo store look: light, low-saturation colours, clean and soft with a family feeling; generous white space, restrained props, no promotional clutter or loud sale stickers; this overrides the marketplace style'
    },
    // On a poster the chosen poster style sets the background; the store look
    // stays in the props, the accents and the overall restraint.
    posterTone: {
      zh: '在所选海报风格之内保持 Lunebo 的干净柔和与家庭感：版面整洁、元素克制，不堆促销贴纸',
      en: 'within the chosen poster style, keep the Lunebo cleanliness, softness and family feeling: a tidy layout, restrained elements, no piled-up sale stickers'
    },
    visualGroups: [
      {
        key: 'nursery', name: '婴童安心', nameEn: 'Nursery Calm', family: 'nursery',
        base: '奶油白 #F7F1E8', main: '燕麦米 #E6D5BE', accent: '雾霾蓝 #9DB4C0', text: '暖木棕 #6B5444',
        mood: { zh: '柔和安心、圆润温暖，像午后阳光下的儿童房', en: 'soft and reassuring, rounded and warm, like a nursery in afternoon sun' }
      },
      {
        key: 'kitchen', name: '厨房餐具', nameEn: 'Kitchen Table', family: 'kitchen',
        base: '亚麻白 #F4F1EA', main: '鼠尾草绿 #B7C4A8', accent: '陶土橙 #D9A47E', text: '深橄榄 #4F5A43',
        mood: { zh: '清爽自然、有烟火气，原木与陶土的质朴温度', en: 'fresh and natural with a homely warmth of wood and terracotta' }
      },
      {
        key: 'apparel', name: '服饰穿搭', nameEn: 'Soft Wardrobe', family: 'apparel',
        base: '雾白 #F3F0EC', main: '灰粉 #E3C9C3', accent: '焦糖 #B9825A', text: '炭灰 #3F3A38',
        mood: { zh: '松弛温柔、杂志感的日常穿搭', en: 'relaxed and gentle, editorial everyday style' }
      },
      {
        key: 'living', name: '居家收纳', nameEn: 'Calm Home', family: 'living',
        base: '暖灰白 #F2EEE9', main: '浅胡桃 #C8AD8F', accent: '橄榄绿 #8A9A6B', text: '深咖 #4A3B30',
        mood: { zh: '整洁有序、温润木质的安定感', en: 'tidy and orderly, the calm of warm wood' }
      },
      {
        key: 'outdoor', name: '户外出行', nameEn: 'Weekend Outdoors', family: 'outdoor',
        base: '云白 #F5F5F0', main: '燕麦卡其 #CDBB98', accent: '松林绿 #5E7D5A', text: '墨绿灰 #2F3B2E',
        mood: { zh: '轻快自然、阳光草地的周末感', en: 'light and natural, a sunny weekend on the grass' }
      }
    ],
    defaultGroup: {
      key: 'general', name: '通用暖调', nameEn: 'Warm Neutral', family: '',
      base: '暖白 #FAF6F0', main: '浅沙 #E8DCCB', accent: '杏橘 #E9A178', text: '深灰褐 #4B4037',
      mood: { zh: '温暖中性、干净耐看', en: 'warm, neutral, clean and easy on the eye' }
    }
  };

  // Marketplaces. lang decides the language of the whole prompt. tone and
  // mainRules describe the look only (posterTone on a poster, whose style sets
  // background and light); textStyle and pointsStyle are how lettering is
  // set, used only on images that carry text.
  var platforms = {
    taobao: {
      lang: 'zh',
      name: '淘宝/天猫',
      tone: '淘宝/天猫风格：精致干净、品牌质感的高级商业摄影，画面层级克制',
      mainRules: '主图规范：不加边框、不拼接、不加色块贴片，产品清晰可辨',
      textStyle: '字体用现代无衬线黑体，主次分明，文字总量少而精，不堆砌文字（避免“牛皮癣”）'
    },
    pdd: {
      lang: 'zh',
      name: '拼多多',
      tone: '拼多多风格：明亮饱满、一眼看懂的实惠感，产品大而醒目，画面饱满但必须整齐',
      posterTone: '拼多多风格：一眼看懂的实惠感，产品大而醒目，画面饱满但必须整齐',
      mainRules: '主图规范：产品主体大而完整，背景干净不杂乱，不加边框和无关贴纸',
      textStyle: '字体粗壮醒目，字号大、短句化',
      pointsStyle: '利益点可用圆角色块标签承载'
    },
    douyin: {
      lang: 'zh',
      name: '抖音电商',
      tone: '抖音电商风格：第一眼强停留，生活感与动感，高对比、真实使用氛围，适合手机信息流快速浏览',
      posterTone: '抖音电商风格：第一眼强停留，高对比、有动感，适合手机信息流快速浏览',
      mainRules: '主图规范：商品完整清晰，不出现联系方式、二维码或站外引导',
      textStyle: '字体大、对比强、短句口语化，文字总量不超过画面的 1/5'
    },
    tiktok: {
      lang: 'en',
      name: 'TikTok Shop',
      tone: 'TikTok Shop style (cross-border, US/EU shoppers): authentic, lifestyle-led, bright natural light, Western home settings and people, clean and uncluttered, made to stop the scroll',
      posterTone: 'TikTok Shop style (cross-border, US/EU shoppers): clean, modern and uncluttered, made to stop the scroll',
      mainRules: 'listing image rules: no borders, no watermarks, no contact details or off-platform links, the product clearly visible and true to what ships',
      textStyle: 'a clean modern sans-serif, few words, high legibility on a phone screen'
    }
  };

  var genericPlatform = {
    lang: 'zh',
    name: '电商平台',
    tone: '电商通用风格：干净、清晰、商业摄影质感，产品一眼可辨',
    textStyle: '字体用现代无衬线黑体，主次分明'
  };

  // The frame of each aspect ratio. Where the product and the lettering sit
  // is the shot's and the text block's business, not the frame's.
  var ratios = {
    '1:1': {
      zh: '1:1 正方形画幅：四周留 8%–10% 安全边距，缩成搜索列表小图时产品仍一眼可辨',
      en: '1:1 square frame: an 8–10% safe margin on every side, the product still readable as a small search thumbnail'
    },
    '3:4': {
      zh: '3:4 竖版画幅：纵向层次分明，适合手机全屏浏览',
      en: '3:4 portrait frame: clear vertical layering for full-screen phone viewing'
    },
    '4:3': {
      zh: '4:3 横版画幅：横向舒展，留出呼吸空间',
      en: '4:3 landscape frame: wide and airy with room to breathe'
    },
    '9:16': {
      zh: '9:16 全屏竖版：上下边缘留出安全区，主体避开平台按钮遮挡区域',
      en: '9:16 full-screen portrait: safe areas at the top and bottom edges, the subject clear of app buttons'
    },
    '16:9': {
      zh: '16:9 宽幅画幅：横向延展的场景空间',
      en: '16:9 widescreen frame: a setting that extends sideways'
    }
  };

  // Where the text block goes (the workbench's composition key); used on main
  // images that letter a headline.
  var compositions = {
    top: { zh: '文字区放在画面上方，产品在下方', en: 'the text block sits at the top, the product below it' },
    bottom: { zh: '文字区放在画面下方，产品在上方', en: 'the text block sits at the bottom, the product above it' },
    left: { zh: '文字区放在画面左侧，产品偏右', en: 'the text block sits on the left, the product to the right' },
    right: { zh: '文字区放在画面右侧，产品偏左', en: 'the text block sits on the right, the product to the left' },
    center: { zh: '标题压在产品上方居中，注意不遮挡产品', en: 'the headline is centred above the product without covering it' }
  };

  // Reference strength bands: what may change against the reference photo.
  var strengthBands = [
    { min: 80, zh: '高度还原：产品外形、比例、颜色、材质和每个细节严格按参考图复刻，只重做背景、光线与画面布局',
      en: 'high fidelity: copy the product shape, proportions, colours, materials and every detail exactly from the reference; only background, lighting and layout are new' },
    { min: 55, zh: '稳健还原：产品本体与参考图一致，可优化光影和质感，场景与角度可以重新设计',
      en: 'faithful: the product itself matches the reference; lighting and finish may be improved, setting and angle may be redesigned' },
    { min: 35, zh: '中等自由：保留产品的识别特征（外形、主色、关键结构），画面风格和场景可以自由发挥',
      en: 'moderate freedom: keep the recognisable features (shape, main colour, key structure); style and setting are free' },
    { min: -Infinity, zh: '大幅再创作：以参考图为灵感重新演绎画面，但必须仍是同一件商品，不能变成别的产品',
      en: 'creative reinterpretation: use the reference as inspiration, but it must remain the very same product' }
  ];

  // How wide a text lettered word for word may be, in columns: an ideograph
  // (or emoji) takes two, a Latin letter one, so a Chinese title of 16
  // characters and an English one of 32 letters both fit in 32. A wider title,
  // subtitle or seller's requirement is cut at a word or punctuation boundary;
  // a wider selling point is left out whole.
  var fit = {
    zh: { title: 32, subtitle: 40, point: 28, custom: 800 },
    en: { title: 48, subtitle: 72, point: 40, custom: 1200 }
  };

  // The images of a listing. goal: what the image must achieve; composition and
  // light: how it is shot, never mentioning lettering, so the same lines serve
  // an image without text. text: how each lettered element is set, one entry
  // per element (headline, subtitle, points) and used only when that element
  // is lettered; headline, subtitle and points say which copy the image takes
  // (points: how many selling points). lettering: 'dimensions' adds dimension
  // lines and figures, 'sceneCaptions' short captions the designer writes.
  // ugc: the TikTok creator look may replace the studio look. variants:
  // sharpen a shot by its sub-title (the same key can appear twice in a set,
  // e.g. "使用场景" and "生活场景").
  var shots = {
    selling: {
      zh: {
        name: '卖点主图',
        goal: '一眼看懂这是什么、最大的卖点是什么，承担搜索点击与转化',
        composition: '产品以最能识别的 3/4 侧角度完整出镜，占画面 60%–70%，是画面唯一的视觉焦点；背景简洁有层次，可用柔和的几何地台或家居局部衬托，不喧宾夺主',
        light: '大面积柔光主光从左前方 45° 打入，右侧反光板补光，顶部轮廓光勾出产品边缘，阴影柔和自然',
        text: {
          headline: '主标题放在留白处、字重最粗',
          subtitle: '副标题紧随主标题之下、字号更小',
          points: '卖点做成带简洁线性图标的圆角标签，排在产品一侧'
        }
      },
      en: {
        name: 'key selling-point image',
        goal: 'instantly shows what the product is and its strongest benefit; this image earns the click and the sale',
        composition: 'the whole product at its most recognisable three-quarter angle, filling 60–70% of the frame as the one focal point; a simple layered background such as a soft geometric plinth or a hint of interior, never competing with the product',
        ugcComposition: 'the whole product at its most recognisable angle, filling 60–70% of the frame, in a real home corner that never competes with it',
        light: 'large softbox key light from front-left at 45°, reflector fill on the right, a top rim light tracing the edges, soft natural shadows',
        text: {
          headline: 'the headline in the open space in the heaviest weight',
          subtitle: 'the subline right below it, smaller',
          points: 'the benefits as rounded chips with simple line icons beside the product'
        }
      },
      headline: true, subtitle: true, points: 3, ugc: true,
      variants: [
        { match: ['主推', '大图'],
          zh: '本张为主推大图：用更有冲击力的英雄角度（略低机位、戏剧化侧光）让产品更大更有存在感',
          en: 'this is the hero image: a more dramatic hero angle (slightly low camera, sculpted side light) makes the product bigger and bolder',
          points: 0, subtitle: false },
        { match: ['补充'],
          zh: '本张为卖点补充：换一个角度，集中展示前面没讲到的次要卖点',
          en: 'this image adds the secondary benefits: show the product from another angle and focus on the benefits not covered yet', pointsFrom: 2 }
      ]
    },
    scene: {
      zh: {
        name: '场景图',
        goal: '让买家代入真实生活：看到产品在家里/身上/手中被自然使用的样子，激发“我也想要”',
        composition: '产品仍是视觉焦点，占画面 40%–55%，前景可有少量虚化道具营造纵深；环境道具不超过 3 件，色调与配色统一',
        light: '窗边自然光，上午柔和暖阳（约 5000K），光影通透，有真实的投影方向',
        text: {
          headline: '文字克制：只用一行主标题，放在留白最多的一角',
          subtitle: '副标题在主标题下方、字号更小'
        }
      },
      en: {
        name: 'lifestyle scene',
        goal: 'lets shoppers picture it in their own life: the product used naturally at home, on the body or in hand, sparking "I want that"',
        composition: 'the product stays the focal point at 40–55% of the frame, a few softly blurred foreground props for depth; no more than three props, all in the same palette',
        light: 'window daylight, soft morning sun around 5000K, airy light with a believable shadow direction',
        text: {
          headline: 'restrained text: one headline line in the emptiest corner',
          subtitle: 'a smaller subline under the headline'
        }
      },
      headline: true, subtitle: true, points: 0, ugc: true,
      variants: [
        { match: ['使用'],
          zh: '本张为使用场景：抓住产品正在被使用的动作瞬间，手部或人物与产品有真实互动',
          en: 'this is the in-use shot: capture the moment the product is being used, with real interaction between hands or people and the product' },
        { match: ['种草'],
          zh: '本张为种草图：像精心布置的生活分享照片，氛围感强、让人想收藏',
          en: 'this is the inspiration shot: like a carefully styled lifestyle post, full of mood, worth saving' },
        { match: ['生活', '实拍'],
          zh: '本张为生活场景：用环境讲故事，展示产品融入日常空间后的整体氛围',
          en: 'this is the lifestyle shot: let the space tell the story of the product as part of everyday life' }
      ]
    },
    detail: {
      zh: {
        name: '细节特写',
        goal: '用近距离的做工细节证明品质，消除“看着好、实物差”的顾虑',
        composition: '微距特写产品最能体现品质的 1–2 处细节，浅景深，细节纹理清晰锐利，可在角落保留一小块产品全貌作为定位',
        light: '低角度侧光勾勒纹理与立体感，配合柔和的顶部补光，质感真实',
        text: {
          points: '用细引线指向对应细节，每条引线旁写一条下面给出的卖点'
        }
      },
      en: {
        name: 'detail close-up',
        goal: 'proves quality through close-up workmanship and removes the "looks good online, cheap in hand" doubt',
        composition: 'macro close-up of the one or two details that show quality best, shallow depth of field, crisp texture; a small inset of the whole product may sit in a corner for orientation',
        light: 'low raking side light to reveal texture and form, with soft top fill for true-to-life material',
        text: {
          points: 'thin leader lines point at the details, each labelled with one of the benefits below'
        }
      },
      headline: false, subtitle: false, points: 3, ugc: true,
      variants: [
        { match: ['材质', '工艺'],
          zh: '本张聚焦材质工艺：展示材料本身的纹理、厚度与加工工艺',
          en: 'this image focuses on material and craft: the texture, thickness and finishing of the material itself', focus: 'material' }
      ]
    },
    size: {
      zh: {
        name: '尺寸参数图',
        goal: '让买家准确理解大小与规格，减少因尺寸不符的退货',
        composition: '产品以正视或标准 3/4 视角完整、端正地摆放在干净浅色背景上，四周留白充足；可放一个常见参照物帮助理解大小',
        light: '均匀柔和的棚拍光，阴影轻，边缘清楚',
        text: {
          headline: '主标题一行，简短醒目'
        }
      },
      en: {
        name: 'size and dimensions image',
        goal: 'shows the exact size and dimensions so shoppers buy the right one and do not return it',
        composition: 'the whole product straight-on or at a standard three-quarter view, neatly placed on a clean light background with generous space; one familiar object may sit beside it for scale',
        light: 'even, soft studio light, light shadows, clear edges',
        text: {
          headline: 'one short headline line'
        }
      },
      headline: true, subtitle: false, points: 0, lettering: 'dimensions'
    },
    white: {
      zh: {
        name: '白底图',
        goal: '符合平台白底图规范的标准商品图，真实还原产品本身',
        composition: '产品完整居中，占画面 75%–85%，端正稳定，不裁切任何部分',
        light: '均匀无影棚光，产品受光完整，颜色准确'
      },
      en: {
        name: 'white-background image',
        goal: 'a standard product photo that meets the marketplace white-background rules and shows the product exactly as it is',
        composition: 'the whole product centred, filling 75–85% of the frame, upright and stable, nothing cropped',
        light: 'even shadowless studio light, the product fully lit, accurate colour'
      },
      headline: false, subtitle: false, points: 0,
      white: true,
      variants: [
        { match: ['首图'],
          zh: '本张为白底首图：选最标准、最能识别的正面或 3/4 角度',
          en: 'this is the first image of the set: the most standard, recognisable front or three-quarter view' },
        { match: ['展示'],
          zh: '本张为白底展示：换一个角度（侧面、背面或展开状态）补充展示产品全貌',
          en: 'this is the extra white-background view: another angle (side, back or unfolded) to complete the picture' },
        { match: ['确认'],
          zh: '本张为白底确认图：让买家确认实物外观与颜色，角度端正、无任何修饰',
          en: 'this image confirms the real look and colour: straight angle, no embellishment' }
      ]
    },
    heroClick: {
      zh: {
        name: '搜索点击首图',
        goal: '在搜索结果的一排缩略图里最抢眼、最先被点开',
        composition: '产品大而完整，占画面 70%–80%，轮廓清晰；选最能识别的 3/4 视角，与背景形成明确的明暗或冷暖对比；背景为柔和纯色或极简渐变，可有一个轻微的地台；不加边框',
        light: '干净明亮的商业棚拍光，产品边缘有轮廓光，使其从背景中“跳出来”',
        text: {
          headline: '只放一句短促有力的主标题，不堆字',
          points: '至多 1 个利益点角标'
        }
      },
      en: {
        name: 'search-click hero image',
        goal: 'the most eye-catching thumbnail in a row of search results, the one that gets clicked first',
        composition: 'large, complete product filling 70–80% of the frame with a crisp silhouette; the most recognisable three-quarter view with clear light-dark or warm-cool contrast against a soft plain or minimal gradient background, maybe a low plinth; no frames',
        light: 'clean, bright commercial studio light with a rim light that makes the product pop from the background',
        text: {
          headline: 'one short, punchy headline, no clutter',
          points: 'at most one benefit badge'
        }
      },
      headline: true, subtitle: false, points: 1
    },
    sellPoints: {
      zh: {
        name: '核心卖点图',
        goal: '把 3–4 个核心卖点讲清楚，回答买家最关心的问题',
        composition: '产品完整出镜，周围有序排布 3–4 个圆形局部放大细节图或简洁示意图标，版面像一张清爽的信息图',
        light: '明亮均匀的棚拍光，局部细节图光线与主图一致',
        text: {
          headline: '主标题简短醒目',
          points: '卖点依次加上 01、02 这样的编号，每个细节图旁写一条下面给出的卖点'
        }
      },
      en: {
        name: 'core benefits image',
        goal: 'explains three or four core benefits clearly and answers what shoppers care about most',
        composition: 'the whole product with three or four round magnified detail insets or simple icons arranged neatly around it, laid out like a clean infographic',
        light: 'bright, even studio light; the detail insets match the main light',
        text: {
          headline: 'a short, bold headline',
          points: 'benefits numbered in order (01, 02 and so on), one of the benefits below beside each inset'
        }
      },
      headline: true, subtitle: false, points: 4
    },
    trustShot: {
      zh: {
        name: '细节信任图',
        goal: '用真实可信的做工与材质细节建立信任，打消质量顾虑',
        composition: '2–3 个分格的细节拼图：做工、接缝/接口、材质质感、安全结构的特写，分格之间留细白边，整齐统一',
        light: '真实自然的光线，质感不过度修饰，看得出材料本来的样子',
        text: {
          points: '每个分格配一条下面给出的卖点作说明；不要伪造证书名称、编号或检测数据'
        }
      },
      en: {
        name: 'trust detail image',
        goal: 'builds trust through honest workmanship and material details and removes quality doubts',
        composition: 'a two- or three-panel grid of close-ups: workmanship, seams or joints, material texture, safety structure, separated by thin white gutters, neat and consistent',
        light: 'honest natural light; textures are not over-retouched and look like the real material',
        text: {
          points: 'each panel captioned with one of the benefits below; never invent certificate names, numbers or test data'
        }
      },
      headline: false, subtitle: false, points: 3
    },
    detailHero: {
      zh: {
        name: '详情页首屏海报',
        goal: '详情页第一屏：用品牌感的大图建立第一印象，让人继续往下看',
        composition: '产品以英雄角度的大图占据画面中下部，上方是舒展的留白，背景是与产品气质相符的质感空间或柔和渐变',
        light: '有方向感的柔和主光与轮廓光，氛围感强但产品清晰',
        text: {
          headline: '主标题大而克制，放在上方留白处',
          subtitle: '副标题一行，紧随主标题',
          points: '底部一行小字卖点'
        }
      },
      en: {
        name: 'detail-page opening poster',
        goal: 'the first screen of the detail page: a brand-like hero image that makes people keep scrolling',
        composition: 'the product at its hero angle in the lower two thirds, open space above it, a textured space or soft gradient that fits the product',
        light: 'directional soft key light with a rim light; moody yet the product stays crisp',
        text: {
          headline: 'a large but restrained headline in the open space at the top',
          subtitle: 'a one-line subline right below it',
          points: 'one small line of benefits at the bottom'
        }
      },
      headline: true, subtitle: true, points: 2
    },
    detailSelling: {
      zh: {
        name: '详情页卖点图',
        goal: '详情页卖点屏：把 2–4 个具体卖点逐个讲透',
        composition: '2–4 组产品局部图或使用示意图自上而下纵向排布，左右交替，节奏清晰',
        light: '明亮统一的棚拍光，所有局部图色调一致',
        text: {
          points: '每组图旁写一条下面给出的卖点，与图左右交替'
        }
      },
      en: {
        name: 'detail-page benefits section',
        goal: 'the benefits section of the detail page: two to four concrete benefits, one by one',
        composition: 'two to four product close-ups or usage illustrations stacked top to bottom, alternating left and right in a clear rhythm',
        light: 'bright, consistent studio light, every close-up in the same tone',
        text: {
          points: 'one of the benefits below beside each close-up, alternating sides with the pictures'
        }
      },
      headline: false, subtitle: false, points: 4
    },
    detailMaterial: {
      zh: {
        name: '详情页材质图',
        goal: '详情页材质屏：让买家“摸到”材质，理解为什么值这个价',
        composition: '一张材质/面料/结构的大幅微距特写，配 1–2 张小图展示材质的特性（透气、耐磨、厚实等）',
        light: '低角度侧光强调纹理，质感真实细腻',
        text: {
          points: '用细引线把下面给出的卖点指向材质的对应位置'
        }
      },
      en: {
        name: 'detail-page material section',
        goal: 'the material section: lets shoppers almost touch the material and understand its value',
        composition: 'one large macro close-up of the material, fabric or structure, with one or two small insets showing its properties (breathable, durable, thick and so on)',
        light: 'low raking light to bring out texture, realistic and fine',
        text: {
          points: 'thin leader lines tie each of the benefits below to the matching spot on the material'
        }
      },
      headline: false, subtitle: false, points: 3, focus: 'material'
    },
    detailScene: {
      zh: {
        name: '详情页场景图',
        goal: '详情页场景屏：展示 1–2 个具体的真实使用场景，让买家确认“适合我家/我的生活”',
        composition: '一个大场景，或上下两个分格场景；人物与产品有自然互动，产品始终清晰可见',
        light: '真实自然光，温暖通透'
      },
      en: {
        name: 'detail-page scene section',
        goal: 'the scene section: one or two concrete real-life uses so shoppers see it fits their home and life',
        composition: 'one large scene or two stacked scenes; people interact naturally with the product, which always stays clearly visible',
        light: 'real daylight, warm and airy'
      },
      headline: false, subtitle: false, points: 0, lettering: 'sceneCaptions'
    },
    detailSize: {
      zh: {
        name: '详情页尺寸图',
        goal: '详情页尺寸屏：规格一目了然',
        composition: '产品规整地正视或平铺展示在干净浅色背景上，四周留足空间，可附一个参照物',
        light: '均匀柔和的平光，边缘清楚'
      },
      en: {
        name: 'detail-page size section',
        goal: 'the size section: dimensions and parameters at a glance',
        composition: 'the product shown straight-on or flat-laid on a clean light background with generous space around it, optionally a reference object',
        light: 'even, soft flat light, clean edges'
      },
      headline: false, subtitle: false, points: 0, lettering: 'dimensions', table: true
    }
  };

  // What a shot of the kind `lettering` letters besides the copy, and the
  // closing rule for it. {facts} versions apply when the product facts give
  // figures to use.
  var lettering = {
    dimensions: {
      zh: {
        withFacts: '用细线尺寸标注线标出长、宽、高（服饰标出衣长、胸围等关键尺码），标注数字只用上面商品参数里给出的尺寸；参数里没有的尺寸只画标注线，数字位置留空白小框，不编造任何数字',
        withoutFacts: '用细线尺寸标注线标出长、宽、高（服饰标出衣长、胸围等关键尺码），数字位置一律留空白小框，由商家之后填写；不写任何数字，不编造尺寸',
        table: '再把这些参数排成一个简洁的参数小表',
        rule: '除尺寸标注外不出现其他文字；标注不遮挡产品主体'
      },
      en: {
        withFacts: 'thin dimension lines mark length, width and height (for apparel: length, chest and other key measurements); write only the measurements given in the product facts above and leave an empty number box on any line they do not cover; never invent figures',
        withoutFacts: 'thin dimension lines mark length, width and height (for apparel: length, chest and other key measurements), each with an empty number box for the seller to fill in; write no figures and never invent sizes',
        table: 'the same facts set out in a small, clean spec table',
        rule: 'nothing else is written; annotations never cover the product'
      }
    },
    sceneCaptions: {
      zh: {
        text: '每个场景配一句场景说明小字，由你按画面拟写，每句不超过 8 个字，只说地点或时刻；不写数字、价格和功效承诺',
        rule: '画面文字用简体中文，不出现错别字和乱码；除场景说明外不出现其他文字；文字不遮挡产品主体，四周留出安全边距'
      },
      en: {
        text: 'one short caption per scene, written by you from what the scene shows, at most four words, naming the place or moment only; no figures, prices or claims',
        rule: 'captions in English only (no Chinese characters), spelled correctly, never covering the product, with safe margins; nothing else is written'
      }
    }
  };

  // The white-background SKU image of one variant.
  var sku = {
    zh: {
      name: '白底 SKU 规格图',
      goal: '为该规格生成标准白底 SKU 图，买家在规格选择时看到的就是这一款的真实颜色与款式',
      rules: [
        '背景为纯白 #FFFFFF（RGB 255,255,255），整张画面无渐变、无灰底、无色偏',
        '产品完整居中，占画面 75%–85%，端正稳定，不裁切',
        '只在产品底部保留一道柔和自然的接触阴影，其余部分不留投影',
        '严格保持该规格的颜色、图案、款式与配件，不换色、不增减配件',
        '画面中没有价格、标签、边框或道具',
        '边缘干净利落，便于抠图与平台审核'
      ]
    },
    en: {
      name: 'white-background SKU image',
      goal: 'a standard white-background SKU image of this variant, so shoppers choosing a variant see its true colour and style',
      rules: [
        'pure white background #FFFFFF (RGB 255,255,255) across the whole frame: no gradient, no grey, no colour cast',
        'the whole product centred, filling 75–85% of the frame, upright, nothing cropped',
        'only a soft, natural contact shadow directly under the product, no other shadows',
        'keep this variant\'s colour, pattern, style and accessories exactly; do not recolour, add or remove parts',
        'no price tag, label, frame or prop anywhere in the image',
        'clean, crisp edges ready for cut-out and marketplace review'
      ]
    }
  };

  // White-background rules shared by the white main images.
  var whiteRules = {
    zh: '纯白背景 #FFFFFF，无渐变、无场景、无道具；产品底部只有一道柔和的接触阴影',
    en: 'pure white background #FFFFFF, no gradient, no setting, no props; only a soft contact shadow under the product'
  };

  // Campaign poster styles, found by the style name the workbench writes.
  // look: background, light and graphics (the poster's background follows it,
  // not the store palette); type: how its lettering is set.
  var posterStyles = [
    {
      key: 'promo', name: '促销爆款',
      look: {
        zh: '促销爆款：暖橙到暖红的渐变背景，放射光线或柔和光斑烘托热卖氛围，层次分明、冲击直接',
        en: 'hot-deal promo: a warm orange-to-red gradient background with radiating light or soft bokeh for a best-seller buzz, clear layering and a direct impact'
      },
      type: {
        zh: '字体超大加粗，醒目的色块标签，信息直给',
        en: 'oversized bold type on bright colour-block badges, a direct message'
      }
    },
    {
      key: 'clean', name: '清新简约',
      look: {
        zh: '清新简约：大面积干净留白，浅色或极淡的柔和背景，少量几何元素或植物影子点缀，像高级品牌的 Listing 海报',
        en: 'clean minimal: lots of clean white space, a light or very pale soft background, a few geometric shapes or plant shadows, like a premium brand listing poster'
      },
      type: {
        zh: '文字极少、排版克制',
        en: 'very little text in a restrained layout'
      }
    },
    {
      key: 'dark', name: '质感暗调',
      look: {
        zh: '质感暗调：深色背景（炭黑、深灰或深墨绿），聚光与轮廓光雕刻产品质感，局部金属或石材纹理点缀，高客单的品牌氛围',
        en: 'dark premium: a deep background (charcoal, dark grey or deep green), spotlight and rim light sculpting the product, touches of metal or stone texture, a high-end brand mood'
      },
      type: {
        zh: '文字细而精致，用浅色字在深色背景上保持清晰',
        en: 'fine, elegant type in a light colour that stays legible on the dark background'
      }
    },
    {
      key: 'vivid', name: '活力撞色',
      look: {
        zh: '活力撞色：高饱和的撞色背景（如亮黄配钴蓝、荧光绿配粉紫），大色块与动感几何图形，强视觉冲击，像短视频封面一样让人停留',
        en: 'vivid colour clash: a saturated contrasting background (bright yellow with cobalt blue, neon green with violet), bold colour blocks and dynamic shapes for strong impact, scroll-stopping like a short-video cover'
      },
      type: {
        zh: '字体粗大、有节奏感',
        en: 'chunky, rhythmic type'
      }
    }
  ];

  var poster = {
    zh: {
      name: '活动海报',
      goal: '一张活动海报：产品是画面主体，层次分明，适合店铺首页、活动会场与社交分享',
      composition: '产品以英雄角度占画面 45%–60%，是画面唯一的视觉焦点，周围的图形与光效引导视线落到产品上',
      text: {
        headline: '主标题最醒目、最大最粗，放在上方',
        subtitle: '副标题次之，紧随主标题',
        points: '利益点排在产品周围或底部，视线从标题到产品再到利益点',
        rule: '不要编造价格、折扣数字、日期或“官方”字样'
      }
    },
    en: {
      name: 'campaign poster',
      goal: 'a campaign poster: the product is the hero and the hierarchy is clear; for the store front, sale events and social sharing',
      composition: 'the product at its hero angle fills 45–60% of the frame as the one focal point, shapes and light around it lead the eye to it',
      text: {
        headline: 'the headline largest and boldest, at the top',
        subtitle: 'the subline second, right below it',
        points: 'the benefits around or below the product, the eye moving from headline to product to benefits',
        rule: 'never invent prices, discount figures, dates or "official" claims'
      }
    }
  };

  // Labels of the lines of a brief.
  var sections = {
    zh: {
      task: '任务', keep: '产品还原', composition: '构图', setting: '场景与道具', detailFocus: '细节重点',
      scale: '尺度参照物（任选其一）', background: '背景', light: '光线', colour: '配色', store: '店铺调性', platform: '平台风格',
      text: '画面文字', facts: '可用的商品参数（画面上的数字只以此为准）', factsPlain: '商品参数（只用来把握真实比例与细节，不写在画面上）',
      show: '用画面而不是文字体现这些卖点', brief: '本屏策划要点',
      posterStyle: '海报风格', extra: '补充要求（优先满足，但不得改变产品本身）', strength: '参考强度'
    },
    en: {
      task: 'Task', keep: 'Product fidelity', composition: 'Composition', setting: 'Setting and props', detailFocus: 'Detail focus',
      scale: 'Scale reference (pick one)', background: 'Background', light: 'Lighting', colour: 'Colour palette', store: 'Store look', platform: 'Marketplace style',
      text: 'On-image text', facts: 'Product facts (the only source for any figures on the image)', factsPlain: 'Product facts (for true proportions and details only, not written on the image)',
      show: 'Show these benefits visually, not as text', brief: 'Brief for this section',
      posterStyle: 'Poster style', extra: 'Extra requirements (take priority, but never change the product itself)', strength: 'Reference strength'
    }
  };

  var common = {
    zh: {
      anchor: '随附的最后一张参考图是本套图的风格锚：沿用它的{what}，让整套图像是同一场拍摄；但不要复制它的构图和内容，产品外观仍以产品参考图为准',
      anchorParts: { light: ['光线方向', '色温'], background: ['背景材质'], type: ['字体与排版风格'] },
      chinese: '画面文字用简体中文',
      textRules: '必须逐字使用上面给出的文案，不增字、不改字、不出现错别字和乱码；除这些文案外不出现其他文字；文字不遮挡产品主体，四周留出安全边距',
      noText: '画面中不出现任何文字、字母、数字、标签、水印或 LOGO（产品本身印有的除外）',
      neutralPalette: '背景与道具选用与产品主色协调的干净中性色，整体不超过三种主色，产品保持参考图原色',
      posterNeutralPalette: '道具、色块与点缀选用与产品主色协调的颜色，背景按上面的海报风格，产品保持参考图原色',
      keep: '完整保留产品的外观、颜色、材质与结构',
      headline: '主标题', subline: '副标题', benefits: '卖点',
      quality: '画质：商业摄影级，对焦锐利、色彩准确、材质真实，边缘干净，透视自然',
      avoid: '避免：改变产品颜色、结构或数量，添加不存在的配件，虚构品牌 LOGO 或认证标志，水印，二维码，拼接痕迹，畸形的手和肢体，重复的产品'
    },
    en: {
      anchor: 'The last attached reference image is the style anchor of this set: match its {what} so the whole set looks like one shoot; do not copy its composition or content, and take the product\'s look from the product reference only',
      anchorParts: { light: ['light direction', 'colour temperature'], background: ['background material'], type: ['typography'] },
      ugc: 'UGC look: shot like an authentic creator video still on a recent smartphone, handheld framing with a slight natural tilt, real home setting with everyday mess kept tidy, natural window light, a real person using the product, no studio polish, no heavy retouching',
      textRules: 'All on-image text in English only (no Chinese characters), spelled correctly, never covering the product, with safe margins; nothing else is written',
      verbatim: 'letter the quoted English texts exactly as given, word for word',
      noText: 'no text, letters, numbers, labels, watermark or logo anywhere in the image (except what is printed on the product itself)',
      neutralPalette: 'clean neutral background and props that harmonise with the product\'s main colour, no more than three main colours, the product keeps its true colours',
      posterNeutralPalette: 'props, colour blocks and accents in colours that harmonise with the product\'s main colour, the background as the poster style says, the product keeps its true colours',
      keep: 'Keep the product\'s look, colour, material and structure identical to the reference',
      headline: 'headline', subline: 'subline', benefits: 'benefits', translate: '(render in short, natural English)',
      inChinese: '(in Chinese)',
      quality: 'Quality: commercial photography grade, tack-sharp focus, accurate colour, true-to-life materials, clean edges, natural perspective',
      ugcQuality: 'Quality: a real, sharp smartphone photo with accurate colour and true-to-life materials; natural, not glossy, with believable perspective',
      avoid: 'Avoid: changing the product\'s colour, structure or quantity, adding parts it does not have, invented brand logos or certification marks, watermarks, QR codes, visible compositing, malformed hands or limbs, duplicated products'
    }
  };

  // Category keys (the workbench's own and the collected categories) that name a family.
  var categoryFamilies = {
    baby: 'nursery', mombaby: 'nursery', kids: 'nursery', '母婴': 'nursery', '婴童': 'nursery', '童车童床': 'nursery',
    kitchen: 'kitchen', tableware: 'kitchen', '厨房': 'kitchen', '厨具': 'kitchen', '餐具': 'kitchen',
    apparel: 'apparel', fashion: 'apparel', clothing: 'apparel', shoes: 'apparel', '服饰': 'apparel', '服装': 'apparel', '女装': 'apparel', '男装': 'apparel', '鞋靴': 'apparel',
    home: 'living', living: 'living', furniture: 'living', '家居': 'living', '家纺': 'living', '收纳': 'living', '家具': 'living',
    outdoor: 'outdoor', sports: 'outdoor', travel: 'outdoor', '户外': 'outdoor', '运动': 'outdoor',
    beauty: 'beauty', personalcare: 'beauty', '美妆': 'beauty', '个护': 'beauty', '洗护': 'beauty',
    pet: 'pet', pets: 'pet', '宠物': 'pet',
    digital: 'digital', electronics: 'digital', '数码': 'digital', '3c': 'digital'
  };

  return {
    families: families,
    categoryFamilies: categoryFamilies,
    genericFamily: genericFamily,
    shopPresets: [lunebo],
    platforms: platforms,
    genericPlatform: genericPlatform,
    ratios: ratios,
    compositions: compositions,
    strengthBands: strengthBands,
    fit: fit,
    shots: shots,
    lettering: lettering,
    sku: sku,
    whiteRules: whiteRules,
    posterStyles: posterStyles,
    poster: poster,
    sections: sections,
    common: common
  };
})();
