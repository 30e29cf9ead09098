Grüße aus Köln – „Zitat“ für 10 € … Œuvre, ofie, Šárka ‰ † ‡ • ™ © ® ÿ ÀÉÎÕÜ ½ ¾ × ÷ ABC xyz 0123 !?
